#pragma once

#include <QList>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace engine::odbc {

// One diagnostic record of a handle, its message already without the driver's bracketed prefixes.
struct DiagnosticRecord
{
    QString state;
    qint32 nativeError = 0;
    QString message;
};

// "[FreeTDS][SQL Server]Login failed for user 'X'." -> "Login failed for user 'X'.": the user sees the
// server's own words, not which layers passed them on.
QString withoutDriverPrefixes(const QString& message);
// The records' messages as one text, in order, each once; informational records (state 01xxx) only when
// nothing else was said.
QString diagnosticText(const QList<DiagnosticRecord>& records);

QList<DiagnosticRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws EngineError with the handle's diagnostics unless rc reports success (with or without info).
// call names the ODBC function for the rare case where the driver leaves no record.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call);

// Owns one ODBC handle and frees it.
class Handle
{
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    void check(SQLRETURN rc, const char* call) const { odbc::check(rc, m_type, m_handle, call); }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// An environment asking for ODBC 3 behaviour.
class Environment
{
public:
    Environment();
    const Handle& handle() const { return m_handle; }

private:
    Handle m_handle;
};

// A connection handle of its own environment; connected by connect(), disconnected by the destructor
// (an open transaction is rolled back first, as the server would on a dropped connection).
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // loginTimeoutSeconds bounds the whole login, so a host that accepts and stays silent cannot hang us.
    void connect(const QString& connectionString, int loginTimeoutSeconds);
    void setAutocommit(bool on);
    void endTransaction(bool commit);
    const Handle& handle() const { return m_handle; }

private:
    Environment m_environment;
    Handle m_handle;
    bool m_connected = false;
    bool m_autocommit = true;
};

// A statement handle; keeps its connection alive as long as it lives.
class Statement
{
public:
    explicit Statement(std::shared_ptr<Connection> connection);
    const Handle& handle() const { return m_handle; }
    SQLHSTMT get() const { return m_handle.get(); }
    void check(SQLRETURN rc, const char* call) const { m_handle.check(rc, call); }

private:
    std::shared_ptr<Connection> m_connection;
    Handle m_handle;
};

} // namespace engine::odbc
