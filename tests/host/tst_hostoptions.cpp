#include "HostOptions.h"
#include "LoginMemory.h"
#include "ProgramCatalog.h"
#include "ProgramLink.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using tavrel::HostOptions;

class TstHostOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void linkedProgram_data();
    void linkedProgram();
    void loginMemory();
};

void TstHostOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected"); // the refusal, or what was read in the struct's order

    QTest::newRow("direct opening with every session value, in any written form")
        << QStringList{"--database", "demo.sqlite", "-user",  "jperez ",  "--password=x",
                       "--company",  "1",           "--open", "VEdUvura", "--screenshot=f.png"}
        << "demo.sqlite JPEREZ x 1 VEdUvura f.png";
    QTest::newRow("sub-command keeps its own arguments untouched")
        << QStringList{"init-db", "--database", "d.sqlite", "--help"}
        << "init-db: --database d.sqlite --help";
    QTest::newRow("an option without its value is an error")
        << QStringList{"--company", "1", "--database"} << "Falta el valor de --database";
    QTest::newRow("unknown option is named as typed")
        << QStringList{"--user", "JPEREZ", "--colour=red"} << "Opción desconocida: --colour=red";
    QTest::newRow("the host takes no plain arguments")
        << QStringList{"VEdUvura"} << "Argumento de más: VEdUvura";
}

void TstHostOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);

    const HostOptions o = HostOptions::parse(args);
    const QString read = o.subcommand.isEmpty()
                             ? QStringList{o.login.database, o.login.user, o.login.password,
                                           o.login.company,  o.openModule, o.screenshot}
                                   .join(u' ')
                             : o.subcommand + ": " + o.subcommandArgs.join(u' ');
    QCOMPARE(o.error.isEmpty() ? read : o.error, expected);
}

void TstHostOptions::linkedProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected"); // kind, then the command line or the library

    // The folder holds the executable nomina/VNmNccon and the plain file nomina/notas.txt.
    const QString local = u"demo.sqlite"_s;
    const QString pg = u"postgresql://nomina:secreto@db/tavrel"_s;
    QTest::newRow("an executable below the host's folder, as Windows writes it with blanks "
                  "around: the session on its command line")
        << " nomina\\VNmNccon " << local
        << "Executable nomina/VNmNccon --database demo.sqlite --user JPEREZ --company 2";
    QTest::newRow("a database URL with its password goes in the environment instead")
        << "nomina/VNmNccon" << pg << "Executable nomina/VNmNccon --user JPEREZ --company 2";
    QTest::newRow("no such file, but the catalogue's library: opened in the host")
        << "VEdUvura" << local << "Module VEdUvura";
    QTest::newRow("the catalogue's program code in another case, behind a folder")
        << "nomina/vvezezev" << local << "Module VEdUvura";
    QTest::newRow("the caption as the menu shows it")
        << "Relación Rubros SIIF2" << local << "Module VEdUvura";
    QTest::newRow("a file that cannot run, not in the catalogue: unavailable")
        << "nomina/notas.txt" << local << "Unavailable";
    QTest::newRow("neither a file nor a known program")
        << "nomina/VNmNcmco" << local << "Unavailable";
}

void TstHostOptions::linkedProgram()
{
    QFETCH(QString, path);
    QFETCH(QString, database);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(u"nomina"_s));
    QFile program(folder.filePath(u"nomina/VNmNccon"_s));
    QVERIFY(program.open(QIODevice::WriteOnly));
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    QFile plain(folder.filePath(u"nomina/notas.txt"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));

    tavrel::HostSession session;
    session.database = database;
    session.user = u"JPEREZ"_s;
    session.password = u"Tavrel2026"_s;
    session.company = u"2"_s;
    const tavrel::ProgramLink link = tavrel::ProgramLink::resolve(path, folder.path(), session);

    const char* kinds[] = {"Executable", "Module", "Unavailable"};
    QStringList seen{QLatin1String(kinds[int(link.kind)])};
    if (link.kind == tavrel::ProgramLink::Kind::Executable)
        seen << QDir(folder.path()).relativeFilePath(link.executable) << link.arguments;
    if (link.module)
        seen << link.module->library;
    QCOMPARE(seen.join(u' '), expected);
    // The password never goes on the command line.
    QVERIFY(!link.arguments.join(u' ').contains(u"Tavrel2026"_s));
    QStringList environment{"TAVREL_PASSWORD=Tavrel2026"};
    if (database.startsWith(u"postgresql"_s))
        environment.prepend(u"TAVREL_DATABASE="_s + database);
    QCOMPARE(link.environment, link.executable.isEmpty() ? QStringList() : environment);
}

QTEST_GUILESS_MAIN(TstHostOptions)
#include "tst_hostoptions.moc"

void TstHostOptions::loginMemory()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"tavrel.conf"_s), QSettings::IniFormat);
    tavrel::HostSession used;
    used.protocol = u"local"_s;
    used.database = u"postgresql://nomina:secreta@db.local:5432/tavrel"_s;
    used.user = u"MGOMEZ"_s;
    used.password = u"Nomina2026"_s;
    used.company = u"2"_s;
    tavrel::LoginMemory::remember(settings, used);
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY2(!stored.contains("Nomina2026") && !stored.contains("secreta"), stored.constData());

    // The next login starts from what was remembered, without any password.
    tavrel::HostSession next;
    tavrel::LoginMemory::recall(settings, next);
    QCOMPARE(QStringList({next.protocol, next.database, next.user, next.password, next.company}),
             QStringList({"local", "postgresql://nomina@db.local:5432/tavrel", "MGOMEZ", "", "2"}));

    // A database given on the command line keeps its own protocol and user.
    tavrel::HostSession given;
    given.protocol = u"https"_s;
    given.database = u"nomina.example:8211"_s;
    given.user = u"JPEREZ"_s;
    tavrel::LoginMemory::recall(settings, given);
    QCOMPARE(QStringList({given.protocol, given.database, given.user, given.company}),
             QStringList({"https", "nomina.example:8211", "JPEREZ", "2"}));
}
