#include "HostOptions.h"

#include "CommandLine.h"
#include "HeadlessCommands.h"
#include "RelationToolCommands.h"

namespace tavrel {

namespace {
const QStringList kSubcommands = {QStringLiteral("init-db"), QStringLiteral("session"),
                                  QStringLiteral("call"),    QStringLiteral("report"),
                                  QStringLiteral("export"),  QStringLiteral("check"),
                                  QStringLiteral("history"), QStringLiteral("causado-preview"),
                                  QStringLiteral("coverage")};
}

QList<QCommandLineOption> HostOptions::sessionOptions()
{
    return {
        {{QStringLiteral("database"), QStringLiteral("server")},
         QStringLiteral("La base de datos (un archivo SQLite o "
                        "postgresql://usuario:clave@servidor:puerto/base) o, con los "
                        "protocolos http y https, el servidor de aplicaciones (equipo:puerto)."),
         QStringLiteral("D")},
        {QStringLiteral("protocol"),
         QStringLiteral("El protocolo de la conexión: local (si no se indica), http o https."),
         QStringLiteral("X"), QStringLiteral("local")},
        {QStringLiteral("user"), QStringLiteral("El usuario de la suite."), QStringLiteral("U")},
        {QStringLiteral("password"), QStringLiteral("La contraseña del usuario."),
         QStringLiteral("P")},
        {QStringLiteral("company"), QStringLiteral("El código de la empresa."),
         QStringLiteral("N")}};
}

QString HostOptions::refusal(const CommandLine& line)
{
    return (line.missingValue() ? QStringLiteral("Falta el valor de %1")
                                : QStringLiteral("Opción desconocida: %1"))
        .arg(line.wrongArgument());
}

HostOptions HostOptions::parse(const QStringList& arguments)
{
    HostOptions o;
    if (!arguments.isEmpty() && kSubcommands.contains(arguments.first())) {
        o.subcommand = arguments.first();
        o.subcommandArgs = arguments.mid(1);
        return o;
    }
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Abre el programa MODULO al entrar."),
                                  QStringLiteral("MODULO"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Guarda una imagen de la ventana en ARCHIVO.png y termina."),
        QStringLiteral("ARCHIVO.png"));
    CommandLine line(usage(), sessionOptions() + QList{open, screenshot});
    const CommandLine::Result result = line.parse(arguments);
    if (result == CommandLine::Result::Answer)
        o.answer = line.answer();
    else if (result == CommandLine::Result::WrongArgument)
        o.error = refusal(line);
    else if (!line.positional().isEmpty())
        o.error = QStringLiteral("Opción desconocida: %1").arg(line.positional().first());
    if (result != CommandLine::Result::Run || !o.error.isEmpty())
        return o;
    const QCommandLineParser& values = line.values();
    o.database = values.value(QStringLiteral("database"));
    o.user = values.value(QStringLiteral("user"));
    o.password = values.value(QStringLiteral("password"));
    o.company = values.value(QStringLiteral("company"));
    o.protocol = values.value(QStringLiteral("protocol"));
    o.openModule = values.value(open);
    o.screenshot = values.value(screenshot);
    return o;
}

QString HostOptions::usage()
{
    return QStringLiteral("Uso:\n"
                          "  tavrel [--database D] [--user U] [--password P] [--company N]\n"
                          "         [--protocol http|https --server EQUIPO:PUERTO]\n"
                          "         [--open MODULO] [--screenshot ARCHIVO.png]\n"
                          "  tavrel init-db --database <archivo-sqlite | postgresql://...> "
                          "[--demo] [--scale N]\n") +
           HeadlessCommands::synopses() + RelationToolCommands::synopses() +
           QStringLiteral("Cada subcomando explica sus opciones con --help.\n");
}

} // namespace tavrel
