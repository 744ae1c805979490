#pragma once

#include "TavrelServerExport.h"

#include "IAppServer.h"
#include "SqlDialect.h"

#include <memory>

namespace tavrel {

class Database;

// The application server running in the caller's process (protocol "local"): the
// providers and late-bound methods over a SQLite file or a PostgreSQL database. Each
// instance holds its own database connection, so two instances on the same database
// behave as two clients.
//
// Every open runs one SELECT (or WITH ... SELECT) read-only: a text with several
// statements or any other statement is refused; statements that change data go
// through the method EjecutarSQL or through applyUpdates.
class TAVREL_SERVER_EXPORT LocalAppServer : public IAppServer
{
public:
    // `database` is a SQLite file path or "postgresql://user:password@host:port/dbname".
    // Throws ModuleError kind Connection, naming the server, when the database cannot be
    // reached, the file does not exist (it is never created here) or the database holds
    // no schema of this system.
    static std::unique_ptr<LocalAppServer>
    connect(const QString& database, const SqlDialect::SessionSettings& settings = {});

    ~LocalAppServer() override;

    DataPacket open(const QString& provider, const QString& commandText,
                    const ParamList& params) override;
    QList<qint64> applyUpdates(const QString& provider, const Delta& delta) override;
    QVariant invoke(const QString& method, QVariantList& args) override;
    QString description() const override;

    // The user of the session the server works for, named in the change history. A
    // network server sets it for each request.
    void setUser(const QString& user);

    // The connection, for a host that keeps state of its own next to the data (the
    // network server's sessions).
    Database& database();

private:
    explicit LocalAppServer(std::unique_ptr<Database> db);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tavrel
