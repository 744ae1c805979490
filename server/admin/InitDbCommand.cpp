#include "InitDbCommand.h"

#include "CommandLine.h"
#include "Database.h"
#include "DemoData.h"
#include "LoginOptions.h"
#include "ModuleError.h"
#include "SchemaCatalog.h"
#include "SchemaInstaller.h"
#include "SqliteBackup.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace tavrel {

namespace {

struct Options
{
    QString database;
    bool demo = false;
    bool upgrade = false;
    int scale = 0;
};

// Reads the arguments; returns an error text, empty when they are fine. `answer` gets the
// text --help or --version asked for.
QString parse(QStringList args, Options& options, QString& answer)
{
    if (!args.isEmpty() && args.first() == QLatin1String("init-db"))
        args.removeFirst();
    const QCommandLineOption database = LoginOptions::database(
        QStringLiteral("La base de datos que se crea: un archivo SQLite, que se crea si "
                       "no existe, o postgresql://usuario:clave@servidor:puerto/base."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Carga también los datos de demostración."));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Genera además N filas de relación con unos "
                                                  "50 movimientos cada una (implica --demo)."),
                                   QStringLiteral("N"));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("Actualiza al esquema de esta versión una base de datos de una versión "
                       "anterior: crea las tablas que le faltan y conserva todos sus datos."));
    CommandLine line(InitDbCommand::usage(), {database, demo, scale, upgrade});
    const CommandLine::Result result = line.parse(args);
    if (result == CommandLine::Result::Answer)
        answer = line.answer();
    if (result == CommandLine::Result::WrongArgument)
        return line.refusal();
    if (result != CommandLine::Result::Run)
        return QString();
    options.database = LoginOptions::database(line);
    options.demo = line.values().isSet(demo);
    options.upgrade = line.values().isSet(upgrade);
    if (options.upgrade && (options.demo || line.values().isSet(scale)))
        return QStringLiteral("--upgrade no se combina con --demo ni con --scale");
    if (line.values().isSet(scale)) {
        bool ok = false;
        const QString value = line.values().value(scale);
        options.scale = value.toInt(&ok);
        if (!ok || options.scale < 1)
            return QStringLiteral("--scale espera un número entero positivo de filas de "
                                  "relación y recibió «%1»")
                .arg(value);
        options.demo = true;
    }
    if (options.database.isEmpty())
        return LoginOptions::missingDatabase();
    return QString();
}

int upgrade(const QString& database, QTextStream& out, QTextStream& err)
{
    try {
        std::unique_ptr<Database> db = Database::open(database, Database::OpenMode::Existing);
        // A SQLite file is copied, whole and checked, before anything in it changes.
        const int installed = SchemaCatalog::installedVersion(*db);
        if (!db->isPostgres() && installed >= 0 && installed < SchemaCatalog::version) {
            const QString file = db->location().filePath;
            const QString copy = SqliteBackup::datedName(file, QDateTime::currentDateTime());
            SqliteBackup::copy(file, copy);
            out << "Copia de la base anterior: " << copy << "\n";
        }
        const QStringList created = SchemaInstaller::upgrade(*db);
        out << db->location().description() << ": esquema actualizado a la versión "
            << SchemaCatalog::version << "; tablas nuevas: "
            << (created.isEmpty() ? QStringLiteral("ninguna") : created.join(QLatin1String(", ")))
            << ".\n";
        if (db->isPostgres())
            out << "Si un tavrel-server sirve esta base, ejecute de nuevo «tavrel-server "
                   "--install-roles» para dar a sus roles los permisos de las tablas nuevas.\n";
        out.flush();
        return 0;
    } catch (const ModuleError& e) {
        err << "init-db: " << e.message() << "\n";
        err.flush();
        return 1;
    }
}

} // namespace

QString InitDbCommand::usage()
{
    return QStringLiteral("uso: tavrel init-db --database <archivo-sqlite | "
                          "postgresql://usuario:clave@servidor:puerto/base> [--demo] [--scale N]\n"
                          "       tavrel init-db --upgrade --database <archivo-sqlite | "
                          "postgresql://...>");
}

int InitDbCommand::run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options options;
    QString answer;
    const QString problem = parse(args, options, answer);
    if (!answer.isEmpty()) {
        out << answer;
        out.flush();
        return 0;
    }
    if (!problem.isEmpty()) {
        err << "init-db: " << problem << "\n" << usage() << "\n";
        err.flush();
        return 1;
    }

    // A SQLite file created here is removed again when anything fails.
    const bool postgres =
        options.database.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive);
    const bool newFile = !postgres && !QFileInfo::exists(options.database);
    if (options.upgrade)
        return upgrade(options.database, out, err);
    int code = 0;
    try {
        std::unique_ptr<Database> db =
            Database::open(options.database, Database::OpenMode::CreateSqliteFile);
        const QString name = db->location().description();
        const QStringList existing = SchemaInstaller::existingTables(*db);
        if (!existing.isEmpty()) {
            err << "init-db: la base de datos " << db->location().serverName()
                << " ya tiene tablas del sistema (" << existing.join(QLatin1String(", "))
                << "); no se modificó nada.\n";
            err.flush();
            return 2;
        }
        QElapsedTimer timer;
        timer.start();
        DemoSummary demo;
        DemoSummary generated;
        db->transaction([&] {
            SchemaInstaller::install(*db);
            if (options.demo)
                demo = DemoData::create(*db);
            if (options.scale > 0)
                generated = DemoData::generate(*db, options.scale);
        });
        out << name << ": esquema versión " << SchemaCatalog::version << " creado.\n";
        if (options.demo)
            out << "Datos de demostración: " << demo.companies << " empresas, " << demo.relations
                << " relaciones, " << demo.movements << " movimientos.\n";
        if (options.scale > 0)
            out << "Datos generados: " << generated.companies << " empresas, "
                << generated.relations << " relaciones, " << generated.movements
                << " movimientos.\n";
        out << "Tiempo: " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
        out.flush();
    } catch (const ModuleError& e) {
        err << "init-db: " << e.message() << "\n";
        err.flush();
        code = 1;
    }
    if (code != 0 && newFile)
        QFile::remove(options.database);
    return code;
}

} // namespace tavrel
