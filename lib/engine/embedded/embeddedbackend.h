#pragma once

#include "engine/backend.h"
#include "engine/embedded/sqlite.h"

namespace engine {
struct ServerDefinition;
}

namespace engine::embedded {

struct ConnectRequest
{
    QString dataRoot;
    QString serverName;
    QString databaseName; // empty: master
    QString userName;
    QString password;
    bool checkLogin = true;                      // false for drivers without logins (Paradox)
    const ServerDefinition* definition = nullptr; // the server's configuration entry, if any
};

// Serves a connection from the SQLite files of an embedded server. Statements pass to
// SQLite as they are; the T-SQL interpreter will stand in front of runNative().
class EmbeddedBackend : public Backend
{
public:
    static std::unique_ptr<EmbeddedBackend> connect(const ConnectRequest& request);
    // Opens a database file directly, without a login (administration).
    explicit EmbeddedBackend(std::shared_ptr<SqliteDb> db) : m_db(std::move(db)) {}

    std::unique_ptr<Cursor> execute(const QString& batch, const QVariantHash& params) override;
    std::unique_ptr<Cursor> openTable(const QString& table) override;
    QVariant insertRecord(const QString& table, const QList<NewFieldValue>& fields) override;
    QVariant readValue(const QString& table, const QVariant& rowKey, const QString& column) override;
    void readBlob(const QString& table, const QVariant& rowKey, const QString& column, QIODevice& out) override;
    void pack(const QString& table) override;
    void executeProcedure(const QString& name, const QVariantHash& params) override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    std::unique_ptr<Cursor> runNative(const QString& batch, const QVariantHash& params);

private:
    QList<ColumnInfo> describeTable(const QString& table);
    std::shared_ptr<SqliteDb> m_db;
};

} // namespace engine::embedded
