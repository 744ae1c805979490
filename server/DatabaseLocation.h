#pragma once

#include "TavrelServerExport.h"

#include <QString>

namespace tavrel {

// Where a database lives, parsed from the text a user or the host gives: a SQLite file
// path, or "postgresql://user:password@host:port/dbname" (also "postgres://").
struct TAVREL_SERVER_EXPORT DatabaseLocation
{
    enum class Engine
    {
        Sqlite,
        Postgres
    };

    Engine engine = Engine::Sqlite;
    QString filePath; // SQLite
    QString host;     // PostgreSQL
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;

    // Throws ModuleError (Connection) for a URL that cannot be read.
    static DatabaseLocation parse(const QString& text);

    // The server as messages name it: the file path, or host:port/dbname.
    QString serverName() const;
    // Short form for IAppServer::description(): "SQLite demo.sqlite".
    QString description() const;
};

} // namespace tavrel
