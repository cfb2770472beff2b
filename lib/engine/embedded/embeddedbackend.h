#pragma once

#include "engine/backend.h"
#include "engine/embedded/servercontext.h"
#include "engine/embedded/sqlite.h"

namespace engine {
struct ConnectRequest;
}

namespace engine::embedded {

// Serves a connection from the SQLite files of an embedded server.
class EmbeddedBackend : public Backend
{
public:
    // Checks the server, the login and the database as SQL Server does; a request without a database opens
    // the login's default database.
    static std::unique_ptr<EmbeddedBackend> connect(const ConnectRequest& request);
    explicit EmbeddedBackend(ServerContext context) : m_context(std::move(context)) {}

    std::unique_ptr<Cursor> execute(const QString& batch, const QVariantHash& params) override;
    std::unique_ptr<Cursor> openTable(const QString& table) override;
    QVariant insertRecord(const QString& table, const QList<NewFieldValue>& fields) override;
    QVariant readValue(const QString& table, const QVariant& rowKey, const QString& column) override;
    void readBlob(const QString& table, const QVariant& rowKey, const QString& column,
                  QIODevice& out) override;
    void pack(const QString& table) override;
    void executeProcedure(const QString& name, const QVariantHash& params) override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

private:
    // The catalogue's name of a user table the login may reach; throws the server's text otherwise.
    QString userTableName(const QString& table);
    static QString qualified(const QString& userTableName);
    QList<ColumnInfo> describeTable(const QString& userTableName);
    SqliteDb& db() const { return *m_context.db(); }
    ServerContext m_context;
};

} // namespace engine::embedded
