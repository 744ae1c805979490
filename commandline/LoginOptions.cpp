#include "LoginOptions.h"

#include "CommandLine.h"

namespace tavrel {

namespace {

const QString kDatabase = QStringLiteral("database");

QString fromEnvironment(const QString& given, const char* variable)
{
    return given.isEmpty() ? qEnvironmentVariable(variable) : given;
}

} // namespace

QList<QCommandLineOption> LoginOptions::options()
{
    return {
        {{kDatabase, QStringLiteral("server")},
         QStringLiteral("La base de datos (un archivo SQLite o "
                        "postgresql://usuario:clave@servidor:puerto/base) o, con los "
                        "protocolos http y https, el servidor de aplicaciones (equipo:puerto). "
                        "Sin ella, la variable TAVREL_DATABASE."),
         QStringLiteral("D")},
        {QStringLiteral("protocol"),
         QStringLiteral("El protocolo de la conexión: local (si no se indica), http o https."),
         QStringLiteral("X"), QStringLiteral("local")},
        {QStringLiteral("user"), QStringLiteral("El usuario de la suite."), QStringLiteral("U")},
        {QStringLiteral("password"),
         QStringLiteral("La contraseña del usuario. Sin ella, la variable TAVREL_PASSWORD."),
         QStringLiteral("P")},
        {QStringLiteral("company"), QStringLiteral("El código de la empresa."),
         QStringLiteral("N")}};
}

QCommandLineOption LoginOptions::database(const QString& description)
{
    return {kDatabase, description + QStringLiteral(" Sin ella, la variable TAVREL_DATABASE."),
            QStringLiteral("D")};
}

QString LoginOptions::database(const CommandLine& line)
{
    return fromEnvironment(line.values().value(kDatabase), DatabaseVariable).trimmed();
}

Login LoginOptions::read(const CommandLine& line)
{
    const QCommandLineParser& values = line.values();
    Login login;
    login.protocol = values.value(QStringLiteral("protocol"));
    login.database = database(line);
    login.user = values.value(QStringLiteral("user")).trimmed().toUpper();
    login.password = fromEnvironment(values.value(QStringLiteral("password")), PasswordVariable);
    login.company = values.value(QStringLiteral("company")).trimmed();
    return login;
}

QString LoginOptions::problem(const Login& login, bool needsCompany)
{
    if (login.database.isEmpty())
        return missingDatabase();
    if (login.company.isEmpty())
        return needsCompany ? QStringLiteral("Falta --company") : QString();
    bool number = false;
    login.company.toInt(&number);
    if (!number)
        return QStringLiteral("--company espera el código numérico de la empresa y recibió «%1»")
            .arg(login.company);
    return QString();
}

QString LoginOptions::missingDatabase()
{
    return QStringLiteral("Falta --database");
}

void LoginOptions::clearEnvironment()
{
    qunsetenv(PasswordVariable);
    qunsetenv(DatabaseVariable);
}

} // namespace tavrel
