#pragma once

#include "engine/backend.h"

namespace engine {
struct ConnectRequest;
}

namespace engine::odbc {

class Connection;
class Statement;

// Serves a connection from a real SQL Server through the ODBC driver manager. Batches go to the server as
// written; named parameters become positional markers. Result sets are read whole when a statement runs (BLOB
// columns of a table stay on the server), so the connection is free for the next statement while a cursor
// is open: a server connection carries one active statement at a time.
class OdbcBackend : public Backend
{
public:
    // Logs in to the request's server (its configuration entry says how to reach it) with the request's login
    // and database.
    static std::unique_ptr<OdbcBackend> connect(const ConnectRequest& request);
    ~OdbcBackend() override;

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
    struct TableShape;
    OdbcBackend(std::shared_ptr<Connection> connection, int queryTimeoutSeconds);
    TableShape describeTable(const QString& table);
    // Runs SELECT column FROM table for the row of rowKey; the caller fetches.
    std::unique_ptr<Statement> selectColumnOfRow(const QString& table, const QVariant& rowKey,
                                                 const QString& column);

    std::shared_ptr<Connection> m_connection;
    int m_queryTimeoutSeconds = 0;
    bool m_inTransaction = false;
};

// The statement that runs a stored procedure with named parameters, one '?' marker each, in the order of
// names. Each part of a dotted procedure name is bracketed. Throws EngineError for a parameter name that is
// not a plain identifier.
QString procedureCall(const QString& procedureName, const QStringList& parameterNames);

// [name] with every ']' doubled.
QString bracketed(const QString& name);

} // namespace engine::odbc
