#include "DaemonOptions.h"

#include "CommandLine.h"
#include "LoginOptions.h"
#include "ServerConfigFile.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace tavrel {

namespace {

ParsedDaemonOptions failure(const QString& message)
{
    return {std::nullopt, QString(), QStringLiteral("tavrel-server: ") + message, 2};
}

// "address:port", the address bare or in brackets; false when it is not one.
bool readAddress(const QString& text, QString& host, int& port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = colon > 0;
    host = text.left(colon).remove(u'[').remove(u']');
    port = ok ? text.mid(colon + 1).toInt(&ok) : 0;
    return ok && port >= 0 && port <= 65535 && !QHostAddress(host).isNull();
}

} // namespace

ParsedDaemonOptions DaemonOptions::parse(const QStringList& arguments)
{
    const QCommandLineOption database = LoginOptions::database(
        QStringLiteral("La base de datos: postgresql://usuario:clave@equipo:puerto/base."));
    const QCommandLineOption reader(QStringLiteral("reader"),
                                    QStringLiteral("La misma base con el rol de solo lectura que "
                                                   "atiende las consultas de los equipos."),
                                    QStringLiteral("url"));
    const QCommandLineOption installRoles(
        QStringLiteral("install-roles"),
        QStringLiteral("Con --database del dueño de las tablas: crea las políticas por empresa y "
                       "los roles del servidor y de lectura, y escribe sus URL como el "
                       "comienzo del archivo de configuración."));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Dirección y puerto de escucha (por omisión "
                                                   "127.0.0.1:8211)."),
                                    QStringLiteral("dirección:puerto"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"),
                                  QStringLiteral("Certificado TLS (PEM)."),
                                  QStringLiteral("archivo"));
    const QCommandLineOption key(QStringLiteral("tls-key"),
                                 QStringLiteral("Clave privada TLS (PEM)."),
                                 QStringLiteral("archivo"));
    const QCommandLineOption workers(QStringLiteral("workers"),
                                     QStringLiteral("Hilos de trabajo, cada uno con su conexión "
                                                    "(por omisión 8)."),
                                     QStringLiteral("n"));
    const QCommandLineOption idle(QStringLiteral("idle-minutes"),
                                  QStringLiteral("Minutos sin uso tras los que vence una sesión "
                                                 "(por omisión 30)."),
                                  QStringLiteral("m"));
    const QCommandLineOption maxBody(QStringLiteral("max-body"),
                                     QStringLiteral("Tamaño máximo de una petición en bytes "
                                                    "(por omisión 8 MiB)."),
                                     QStringLiteral("bytes"));
    const QCommandLineOption requestSeconds(
        QStringLiteral("request-seconds"),
        QStringLiteral("Segundos en que debe llegar completa una petición (y salir su "
                       "respuesta); la que tarda más se cierra (por omisión 20)."),
        QStringLiteral("s"));
    const QCommandLineOption perAddress(
        QStringLiteral("max-per-address"),
        QStringLiteral("Conexiones que atiende a la vez para una misma dirección (por omisión, "
                       "la mitad de los hilos)."),
        QStringLiteral("n"));
    const QCommandLineOption accessLog(QStringLiteral("access-log"),
                                       QStringLiteral("Archivo del registro de accesos (por "
                                                      "omisión, la salida de errores)."),
                                       QStringLiteral("archivo"));
    const QCommandLineOption readTimeout(
        QStringLiteral("read-timeout"),
        QStringLiteral("Segundos que puede durar una consulta de un equipo, esperas de "
                       "bloqueos incluidas (por omisión 5)."),
        QStringLiteral("s"));
    const QCommandLineOption statementTimeout(
        QStringLiteral("statement-timeout"),
        QStringLiteral("Segundos que puede durar una sentencia del servidor: ingresos, filas "
                       "guardadas, la actualización del causado (por omisión 60)."),
        QStringLiteral("s"));
    const QCommandLineOption lockTimeout(
        QStringLiteral("lock-timeout"),
        QStringLiteral("Segundos que una sentencia del servidor espera un bloqueo (por "
                       "omisión 10)."),
        QStringLiteral("s"));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        QStringLiteral("Dirección y puerto donde se sirven las métricas (/metrics, formato de "
                       "Prometheus), por ejemplo 127.0.0.1:9211."),
        QStringLiteral("dirección:puerto"));
    const QCommandLineOption metricsAnyAddress(
        QStringLiteral("metrics-any-address"),
        QStringLiteral("Permite servir las métricas fuera del equipo local."));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Comprueba la configuración, las dos bases de datos y el certificado "
                       "sin servir; termina con 0 solo si todo está bien."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Archivo de configuración (INI, sección [server], las opciones largas "
                       "por su nombre); la línea de órdenes prevalece."),
        QStringLiteral("archivo"));
    const QList<QCommandLineOption> fileOptions{database,
                                                reader,
                                                installRoles,
                                                listen,
                                                cert,
                                                key,
                                                workers,
                                                idle,
                                                maxBody,
                                                requestSeconds,
                                                perAddress,
                                                accessLog,
                                                readTimeout,
                                                statementTimeout,
                                                lockTimeout,
                                                metrics,
                                                metricsAnyAddress,
                                                check};
    const auto commandLine = [&] {
        return CommandLine(
            QStringLiteral("Servidor de aplicaciones de Tavrel: sirve a los equipos de la oficina "
                           "una base de datos PostgreSQL por HTTP (HTTPS fuera del equipo "
                           "local).\n"
                           "Uso: tavrel-server [--config ARCHIVO] --database URL --reader URL "
                           "[opciones]\n"
                           "     tavrel-server --check [--config ARCHIVO] [opciones]\n"
                           "     tavrel-server --install-roles --database URL-DEL-DUEÑO"),
            fileOptions + QList{config}, QStringLiteral("tavrel-server"));
    };
    CommandLine first = commandLine();
    switch (first.parse(arguments.mid(1))) {
    case CommandLine::Result::Answer:
        return {std::nullopt, first.answer(), QString(), 0};
    case CommandLine::Result::WrongArgument:
        return failure(first.refusal());
    case CommandLine::Result::Run:
        break;
    }
    // The file's settings come first, so that the command line's own override them.
    QStringList fromFile;
    if (first.values().isSet(config)) {
        QString problem;
        if (!ServerConfigFile::arguments(first.values().value(config), fileOptions, fromFile,
                                         problem))
            return failure(problem);
    }
    CommandLine line = commandLine();
    switch (line.parse(fromFile + arguments.mid(1))) {
    case CommandLine::Result::Answer:
        return {std::nullopt, line.answer(), QString(), 0};
    case CommandLine::Result::WrongArgument:
        return failure(line.refusal());
    case CommandLine::Result::Run:
        break;
    }
    const QCommandLineParser& parser = line.values();

    DaemonOptions o;
    o.database = LoginOptions::database(line);
    if (o.database.isEmpty())
        return failure(QStringLiteral("indique la base de datos con --database postgresql://…"));
    if (!o.database.startsWith(QLatin1String("postgresql://")) &&
        !o.database.startsWith(QLatin1String("postgres://")))
        return failure(QStringLiteral("el servidor de red sirve bases PostgreSQL; '%1' no es un "
                                      "URL postgresql://. Un archivo SQLite se abre en el "
                                      "propio equipo con el protocolo local.")
                           .arg(o.database));
    o.installRoles = parser.isSet(installRoles);
    o.reader = parser.value(reader).trimmed();
    if (o.installRoles)
        return {o, QString(), QString(), 0};
    if (o.reader.isEmpty())
        return failure(QStringLiteral("indique con --reader el rol de solo lectura (lo crea "
                                      "--install-roles)"));
    o.check = parser.isSet(check);
    if (parser.isSet(listen) && !readAddress(parser.value(listen), o.host, o.port))
        return failure(QStringLiteral("--listen espera dirección:puerto, por ejemplo "
                                      "127.0.0.1:8211; se recibió '%1'")
                           .arg(parser.value(listen)));
    o.tlsCert = parser.value(cert);
    o.tlsKey = parser.value(key);
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty())
        return failure(QStringLiteral("--tls-cert y --tls-key van juntos"));
    if (!o.check && !o.listenProblem().isEmpty())
        return failure(o.listenProblem());
    o.metricsAnyAddress = parser.isSet(metricsAnyAddress);
    if (parser.isSet(metrics)) {
        if (!readAddress(parser.value(metrics), o.metricsHost, o.metricsPort))
            return failure(QStringLiteral("--metrics espera dirección:puerto, por ejemplo "
                                          "127.0.0.1:9211; se recibió '%1'")
                               .arg(parser.value(metrics)));
        if (!o.metricsAnyAddress && !QHostAddress(o.metricsHost).isLoopback())
            return failure(QStringLiteral("--metrics en %1 mostraría las métricas fuera del "
                                          "equipo local; añada --metrics-any-address si es lo "
                                          "que quiere")
                               .arg(o.metricsHost));
    }
    const auto number = [&](const QCommandLineOption& option, auto& target, qint64 low,
                            qint64 high) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const qint64 n = parser.value(option).toLongLong(&ok);
        if (!ok || n < low || n > high)
            return false;
        target = static_cast<std::remove_reference_t<decltype(target)>>(n);
        return true;
    };
    if (!number(workers, o.workers, 1, 256))
        return failure(QStringLiteral("--workers espera un número entre 1 y 256"));
    if (!number(idle, o.idleMinutes, 1, 24 * 60))
        return failure(QStringLiteral("--idle-minutes espera un número entre 1 y 1440"));
    if (!number(maxBody, o.maxBody, 1024, qint64(1) << 30))
        return failure(QStringLiteral("--max-body espera un número de bytes entre 1024 y 1 GiB"));
    if (!number(readTimeout, o.readTimeout, 1, 3600))
        return failure(QStringLiteral("--read-timeout espera segundos entre 1 y 3600"));
    if (!number(statementTimeout, o.statementTimeout, 1, 24 * 3600))
        return failure(QStringLiteral("--statement-timeout espera segundos entre 1 y 86400"));
    if (!number(lockTimeout, o.lockTimeout, 1, 3600))
        return failure(QStringLiteral("--lock-timeout espera segundos entre 1 y 3600"));
    if (!number(requestSeconds, o.requestSeconds, 1, 3600))
        return failure(QStringLiteral("--request-seconds espera un número entre 1 y 3600"));
    if (!number(perAddress, o.maxPerAddress, 1, 256))
        return failure(QStringLiteral("--max-per-address espera un número entre 1 y 256"));
    o.accessLog = parser.value(accessLog);
    return {o, QString(), QString(), 0};
}

QString DaemonOptions::listenProblem() const
{
    if (tls() || QHostAddress(host).isLoopback())
        return QString();
    return QStringLiteral("sin --tls-cert y --tls-key solo se escucha en el equipo local "
                          "(127.0.0.1 o ::1); %1 necesita TLS")
        .arg(host);
}

} // namespace tavrel
