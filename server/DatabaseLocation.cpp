#include "DatabaseLocation.h"

#include "ModuleError.h"

#include <QFileInfo>
#include <QUrl>

namespace tavrel {

DatabaseLocation DatabaseLocation::parse(const QString& text)
{
    DatabaseLocation location;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw ModuleError(QStringLiteral("No se indicó la base de datos"),
                          ModuleError::Kind::Connection);
    if (!trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        location.engine = Engine::Sqlite;
        location.filePath = trimmed;
        return location;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    location.engine = Engine::Postgres;
    location.host = url.host();
    location.port = url.port(5432);
    location.databaseName = url.path(QUrl::FullyDecoded).mid(1);
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    if (!url.isValid() || location.host.isEmpty() || location.databaseName.isEmpty())
        throw ModuleError(QStringLiteral("La dirección de la base de datos «%1» no es válida; se "
                                         "espera postgresql://usuario:clave@servidor:puerto/base")
                              .arg(url.toString(QUrl::RemovePassword)),
                          ModuleError::Kind::Connection);
    return location;
}

QString DatabaseLocation::serverName() const
{
    if (engine == Engine::Sqlite)
        return filePath;
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(databaseName);
}

QString DatabaseLocation::description() const
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("SQLite ") + QFileInfo(filePath).fileName();
    return QStringLiteral("PostgreSQL ") + serverName();
}

} // namespace tavrel
