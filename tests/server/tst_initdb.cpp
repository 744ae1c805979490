#include "Database.h"
#include "InitDbCommand.h"
#include "LocalAppServer.h"
#include "ModuleError.h"
#include "SchemaCatalog.h"
#include "TestDatabase.h"
#include "Thrown.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace tavrel;
using tavrel::test::TestDatabase;

// Creating databases with init-db, and connecting to databases that cannot serve.
class TstInitDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createsSchemaAndDemoData();
    void existingTablesAreLeftUntouched_data();
    void existingTablesAreLeftUntouched();
    void wrongArgumentsCreateNothing_data();
    void wrongArgumentsCreateNothing();
    void scaleGeneratesDeterministicBenchmarkData();
    void connectFailuresNameTheServer_data();
    void connectFailuresNameTheServer();
    void upgradeAddsTheHistoryAndKeepsEveryRow();
    void upgradeCountsLoginAttemptsPerAddress();
    void upgradeFromVersion5AddsTheYearArchive();
};

namespace {

struct Result
{
    int code;
    QString out;
    QString err;
};

Result initDb(const QStringList& args)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = InitDbCommand::run(args, outStream, errStream);
    return {code, out, err};
}

} // namespace

void TstInitDb::initTestCase()
{
    TAVREL_SKIP_WITHOUT_POSTGRES();
}

void TstInitDb::createsSchemaAndDemoData()
{
    TestDatabase db(TestDatabase::Content::Nothing);
    const Result r = initDb({"init-db", "--database", db.url(), "--demo"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"esquema versión %1"_s.arg(SchemaCatalog::version)),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(u"3 empresas, 13 relaciones"_s), qPrintable(r.out));
    // A new user's first look at a company must not be a row without a concept: SQLite
    // walks the company's rows by concept, and a missing one comes first.
    QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM NM_RPCOS WHERE COD_CONT IS NULL"_s).toInt(), 0);
    // In-process on purpose: the connections counted are this process's own.
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    {
        const auto server = LocalAppServer::connect(db.url());
        QVariantList args{u"MGOMEZ"_s, u"Nomina2026"_s, QString()};
        QCOMPARE(server->invoke(u"ValidarUsuario"_s, args), QVariant(0));
        QVERIFY(QSqlDatabase::connectionNames().size() > connectionsBefore.size());
    }
    // Each server instance removes the connections it made.
    QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
}

void TstInitDb::existingTablesAreLeftUntouched_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("onlyOneTable");

    QTest::newRow("database with the demo") << int(TestDatabase::Content::Demo) << false;
    QTest::newRow("empty schema") << int(TestDatabase::Content::Schema) << false;
    QTest::newRow("one table of the system made by hand")
        << int(TestDatabase::Content::Nothing) << true;
}

void TstInitDb::existingTablesAreLeftUntouched()
{
    QFETCH(int, content);
    QFETCH(bool, onlyOneTable);
    TestDatabase db{TestDatabase::Content(content)};
    if (onlyOneTable)
        db.exec(u"CREATE TABLE NM_VARIG (COD_VARI VARCHAR(20), VAL_VARI VARCHAR(20))"_s);
    const QStringList before = db.database().tableNames();
    const QVariant relations =
        onlyOneTable ? QVariant() : db.queryValue(u"SELECT COUNT(*) FROM NM_RPCOS"_s);
    db.disconnect();

    const Result r = initDb({"init-db", "--database", db.url(), "--demo"});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(u"no se modificó nada"_s), qPrintable(r.err));
    QVERIFY2(r.err.contains(u"NM_VARIG"_s), qPrintable(r.err));
    QCOMPARE(db.database().tableNames(), before);
    if (!onlyOneTable)
        QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM NM_RPCOS"_s), relations);
}

void TstInitDb::wrongArgumentsCreateNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("messagePart"); // a refusal on stderr, an answer on stdout

    QTest::newRow("no database") << QStringList{"--demo"} << 1 << "--database";
    QTest::newRow("scale is not a number") << QStringList{"--scale", "mucho"} << 1 << "mucho";
    QTest::newRow("scale of zero rows") << QStringList{"--scale=0"} << 1 << "--scale";
    QTest::newRow("unknown option") << QStringList{"--force"} << 1 << "desconocida: --force";
    QTest::newRow("a flag with a value")
        << QStringList{"--demo=sí"} << 1 << "desconocida: --demo=sí";
    QTest::newRow("the last option's value is missing")
        << QStringList{"--demo", "-scale"} << 1 << "Falta el valor de -scale";
    QTest::newRow("--help answers with the options, whatever else is given")
        << QStringList{"--scale", "0", "--help"} << 0 << "--scale <N>";
    QTest::newRow("-v answers with the program's version") << QStringList{"-v"} << 0 << "tavrel ";
}

void TstInitDb::wrongArgumentsCreateNothing()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"nueva.sqlite"_s);
    QStringList args{"init-db"};
    if (!options.contains(u"--demo"_s) || options.size() > 1)
        args << "--database" << file;
    args += options;
    const Result r = initDb(args);
    QCOMPARE(r.code, code);
    QVERIFY2((code == 0 ? r.out : r.err).contains(messagePart), qPrintable(r.err + r.out));
    QVERIFY2(code == 0 || r.err.contains(u"uso: tavrel init-db"_s), qPrintable(r.err));
    QVERIFY(!QFile::exists(file));
}

void TstInitDb::scaleGeneratesDeterministicBenchmarkData()
{
    TestDatabase db(TestDatabase::Content::Nothing);
    const Result r = initDb({"init-db", "--database", db.url(), "--scale", "60"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"5 empresas, 60 relaciones, 3000 movimientos"_s), qPrintable(r.out));
    QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM GN_EMPRE"_s).toInt(), 8);
    // Some generated rows match no movement at all.
    const int unmatched =
        db.queryValue(QStringLiteral("SELECT COUNT(*) FROM NM_RPCOS R WHERE COD_EMPR >= 11 AND "
                                     "NOT EXISTS (SELECT 1 FROM NM_NCMOV M WHERE "
                                     "M.COD_EMPR = R.COD_EMPR AND M.COD_CCOS = R.COD_CCOS AND "
                                     "M.COD_CONT = R.COD_CONT AND M.COD_CUEN = R.COD_CUEN)"))
            .toInt();
    QVERIFY(unmatched > 0 && unmatched < 60);
    // The same data on every run and engine.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_EMPR >= 11 AND "
                                          "NAT_TRAN = 'D'"))
                 .toInt(),
             2232);
    QCOMPARE(db.queryValue(QStringLiteral("SELECT ROUND(SUM(VAL_CAUC)) FROM NM_NCMOV "
                                          "WHERE COD_EMPR >= 11"))
                 .toDouble(),
             743234156.0);
}

void TstInitDb::connectFailuresNameTheServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("PostgreSQL on a closed port") << "closed-port"
                                                 << "127.0.0.1:1/tavrel";
    QTest::newRow("missing SQLite file is not created") << "missing-file"
                                                        << "No existe la base de datos";
    QTest::newRow("file that is no database") << "not-a-database"
                                              << "no es una base de datos SQLite";
    QTest::newRow("database without the system's tables") << "no-schema"
                                                          << "init-db";
}

void TstInitDb::connectFailuresNameTheServer()
{
    QFETCH(QString, kind);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> empty;
    QString location;
    if (kind == u"closed-port"_s) {
        location = u"postgresql://tavrel:tavrel@127.0.0.1:1/tavrel"_s;
    } else if (kind == u"missing-file"_s) {
        location = dir.filePath(u"no-existe.sqlite"_s);
    } else if (kind == u"not-a-database"_s) {
        location = dir.filePath(u"texto.sqlite"_s);
        QFile file(location);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("esto no es una base de datos, solo texto que ocupa espacio\n")
                       .repeated(40));
    } else {
        empty = std::make_unique<TestDatabase>(TestDatabase::Content::Nothing);
        empty->database();
        empty->disconnect();
        location = empty->url();
    }
    // In-process on purpose: the failure must leave no connection in this process.
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    const auto error = thrownBy([&] { LocalAppServer::connect(location); });
    QVERIFY(mentions(error, {messagePart}));
    QCOMPARE(error->kind(), ModuleError::Kind::Connection);
    if (kind != u"closed-port"_s)
        QVERIFY(mentions(error, {location.section(QLatin1Char('/'), -1)}));
    QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    if (kind == u"missing-file"_s)
        QVERIFY(!QFile::exists(location));
}

// A database of version 2 (made here by taking back what versions 3 and 4 added) is
// refused with the command that upgrades it; the upgrade keeps every row, rebuilds the
// date index and the runtime then serves it, once.
void TstInitDb::upgradeAddsTheHistoryAndKeepsEveryRow()
{
    TestDatabase db;
    db.exec(u"DROP TABLE TVL_HISTORIA"_s);
    db.exec(u"DROP INDEX NM_NCMOV_FECH"_s);
    db.exec(u"CREATE INDEX NM_NCMOV_FECH ON NM_NCMOV (FEC_PROC)"_s);
    const QString dateIndex =
        db.isPostgres() ? u"SELECT indexdef FROM pg_indexes WHERE indexname = 'nm_ncmov_fech'"_s
                        : u"SELECT sql FROM sqlite_master WHERE name = 'NM_NCMOV_FECH'"_s;
    db.exec(u"UPDATE TVL_SCHEMA SET NUM_VERS = 2"_s);
    const QString count = u"SELECT COUNT(*) FROM NM_RPCOS"_s;
    const int rows = db.queryValue(count).toInt();
    db.disconnect();
    QVERIFY(mentions(thrownBy([&] { LocalAppServer::connect(db.url()); }), {u"init-db --upgrade"}));
    const Result upgraded = initDb({u"--upgrade"_s, u"--database"_s, db.url()});
    QCOMPARE(upgraded.code, 0);
    QVERIFY2(upgraded.out.contains(u"TVL_HISTORIA"_s), qPrintable(upgraded.out));
    QCOMPARE(db.queryValue(count).toInt(), rows);
    QVERIFY(db.queryValue(dateIndex).toString().contains(u"cod_cuen"_s, Qt::CaseInsensitive));
    LocalAppServer::connect(db.url());
    const Result again = initDb({u"--upgrade"_s, u"--database"_s, db.url()});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(u"ya tiene la versión"_s), qPrintable(again.err));
}

// A version 4 database counts failed logins per user name only; the upgrade gives the
// count its client address (the old counts go) and keys it by both.
void TstInitDb::upgradeCountsLoginAttemptsPerAddress()
{
    TestDatabase db;
    db.exec(u"DROP INDEX TVL_INTENTO_PK"_s);
    db.exec(u"ALTER TABLE TVL_INTENTO DROP COLUMN DIR_CLIE"_s);
    db.exec(u"CREATE UNIQUE INDEX TVL_INTENTO_PK ON TVL_INTENTO (COD_USUA)"_s);
    db.exec(u"INSERT INTO TVL_INTENTO (COD_USUA, NUM_FALL) VALUES ('MGOMEZ', 9)"_s);
    db.exec(u"UPDATE TVL_SCHEMA SET NUM_VERS = 4"_s);
    db.disconnect();
    const Result upgraded = initDb({u"--upgrade"_s, u"--database"_s, db.url()});
    QCOMPARE(upgraded.code, 0);
    QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM TVL_INTENTO"_s).toInt(), 0);
    // One user from two addresses: two counts; the same pair twice breaks the key.
    const QString insert = QStringLiteral(
        "INSERT INTO TVL_INTENTO (COD_USUA, DIR_CLIE, NUM_FALL) VALUES ('MGOMEZ', '%1', 1)");
    db.exec(insert.arg(u"10.0.0.1"_s));
    db.exec(insert.arg(u"10.0.0.2"_s));
    QVERIFY(thrownBy([&] { db.exec(insert.arg(u"10.0.0.2"_s)); }).has_value());
}

// A version 5 database has no archive of closed years; the upgrade creates it, empty, and
// the relation keeps its rows.
void TstInitDb::upgradeFromVersion5AddsTheYearArchive()
{
    TestDatabase db;
    db.exec(u"DROP TABLE NM_RPARC"_s);
    db.exec(u"UPDATE TVL_SCHEMA SET NUM_VERS = 5"_s);
    const QString count = u"SELECT COUNT(*) FROM NM_RPCOS"_s;
    const int rows = db.queryValue(count).toInt();
    db.disconnect();
    const Result upgraded = initDb({u"--upgrade"_s, u"--database"_s, db.url()});
    QCOMPARE(upgraded.code, 0);
    QVERIFY2(upgraded.out.contains(u"NM_RPARC"_s), qPrintable(upgraded.out));
    QCOMPARE(db.queryValue(count).toInt(), rows);
    QCOMPARE(db.queryValue(u"SELECT COUNT(*) FROM NM_RPARC"_s).toInt(), 0);
    QCOMPARE(SchemaCatalog::installedVersion(db.database()), SchemaCatalog::version);
}

QTEST_GUILESS_MAIN(TstInitDb)
#include "tst_initdb.moc"
