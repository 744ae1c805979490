#include "InitDbCommand.h"

#include "Database.h"
#include "DemoData.h"
#include "ModuleError.h"
#include "SchemaCatalog.h"
#include "SchemaInstaller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace tavrel {

namespace {

struct Options
{
    QString database;
    bool demo = false;
    int scale = 0;
};

// Reads the arguments; returns an error text, empty when they are fine.
QString parse(QStringList args, Options& options)
{
    if (!args.isEmpty() && args.first() == QLatin1String("init-db"))
        args.removeFirst();
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args.at(++i);
            return true;
        };
        if (arg == QLatin1String("--database")) {
            if (!takeValue() || value.isEmpty())
                return QStringLiteral("falta el valor de --database");
            options.database = value;
        } else if (arg == QLatin1String("--demo") && !hasValue) {
            options.demo = true;
        } else if (arg == QLatin1String("--scale")) {
            bool ok = false;
            if (!takeValue())
                return QStringLiteral("falta el valor de --scale");
            options.scale = value.toInt(&ok);
            if (!ok || options.scale < 1)
                return QStringLiteral("--scale espera un número entero positivo de filas de "
                                      "relación y recibió «%1»")
                    .arg(value);
            options.demo = true;
        } else {
            return QStringLiteral("opción desconocida «%1»").arg(args.at(i));
        }
    }
    if (options.database.isEmpty())
        return QStringLiteral("falta --database");
    return QString();
}

} // namespace

QString InitDbCommand::usage()
{
    return QStringLiteral("uso: tavrel init-db --database <archivo-sqlite | "
                          "postgresql://usuario:clave@servidor:puerto/base> [--demo] [--scale N]");
}

int InitDbCommand::run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options options;
    const QString problem = parse(args, options);
    if (!problem.isEmpty()) {
        err << "init-db: " << problem << "\n" << usage() << "\n";
        err.flush();
        return 1;
    }

    // A SQLite file created here is removed again when anything fails.
    const bool postgres =
        options.database.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive);
    const bool newFile = !postgres && !QFileInfo::exists(options.database);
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
