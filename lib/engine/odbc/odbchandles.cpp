#include "engine/odbc/odbchandles.h"

#include "engine/engineerror.h"

using namespace Qt::StringLiterals;

namespace engine::odbc {

namespace {

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace

QString withoutDriverPrefixes(const QString& message)
{
    qsizetype start = 0;
    while (start < message.size() && message.at(start) == u'[') {
        const qsizetype close = message.indexOf(u']', start);
        if (close < 0)
            break;
        start = close + 1;
    }
    return message.mid(start).trimmed();
}

QString diagnosticText(const QList<DiagnosticRecord>& records)
{
    QStringList errors;
    QStringList information;
    for (const DiagnosticRecord& record : records) {
        QStringList& target = record.state.startsWith(u"01"_s) ? information : errors;
        if (!record.message.isEmpty() && !target.contains(record.message))
            target.append(record.message);
    }
    return (errors.isEmpty() ? information : errors).join(u'\n');
}

QList<DiagnosticRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<DiagnosticRecord> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &nativeError, nullptr, 0, &length);
        if (!succeeded(rc))
            break;
        QByteArray text(length + 1, '\0');
        rc = SQLGetDiagRec(handleType, handle, i, state, &nativeError,
                           reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()), &length);
        if (!succeeded(rc))
            break;
        text.truncate(qMin<qsizetype>(length, text.size() - 1));
        records.append(DiagnosticRecord{QString::fromLatin1(reinterpret_cast<const char*>(state)),
                                        nativeError, withoutDriverPrefixes(QString::fromUtf8(text))});
    }
    return records;
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    if (succeeded(rc))
        return;
    QString text = diagnosticText(diagnostics(handleType, handle));
    if (text.isEmpty()) {
        text = rc == SQL_INVALID_HANDLE
                   ? u"%1: invalid ODBC handle."_s.arg(QLatin1StringView(call))
                   : u"%1 failed without a diagnostic message."_s.arg(QLatin1StringView(call));
    }
    throw EngineError(text);
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
{
    const SQLRETURN rc = SQLAllocHandle(type, parent, &m_handle);
    if (!succeeded(rc)) {
        m_handle = SQL_NULL_HANDLE;
        // An allocation failure is recorded on the parent handle.
        const SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        if (parent != SQL_NULL_HANDLE)
            odbc::check(rc, parentType, parent, "SQLAllocHandle");
        throw EngineError(u"The ODBC driver manager could not allocate a handle."_s);
    }
}

Handle::~Handle()
{
    SQLFreeHandle(m_type, m_handle);
}

Environment::Environment() : m_handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE)
{
    m_handle.check(
        SQLSetEnvAttr(m_handle.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        "SQLSetEnvAttr");
}

Connection::Connection() : m_handle(SQL_HANDLE_DBC, m_environment.handle().get()) {}

Connection::~Connection()
{
    if (!m_connected)
        return;
    // Nothing here may throw; a connection that will not end cleanly is dropped by freeing its handle.
    if (!m_autocommit)
        SQLEndTran(SQL_HANDLE_DBC, m_handle.get(), SQL_ROLLBACK);
    SQLDisconnect(m_handle.get());
}

void Connection::connect(const QString& connectionString, int loginTimeoutSeconds)
{
    m_handle.check(SQLSetConnectAttr(m_handle.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(loginTimeoutSeconds, 1))), 0),
                   "SQLSetConnectAttr");
    QByteArray text = connectionString.toUtf8();
    SQLSMALLINT length = 0;
    m_handle.check(SQLDriverConnect(m_handle.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    SQLSMALLINT(text.size()), nullptr, 0, &length, SQL_DRIVER_NOPROMPT),
                   "SQLDriverConnect");
    m_connected = true;
}

void Connection::setAutocommit(bool on)
{
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    m_handle.check(
        SQLSetConnectAttr(m_handle.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
        "SQLSetConnectAttr");
    m_autocommit = on;
}

void Connection::endTransaction(bool commit)
{
    m_handle.check(SQLEndTran(SQL_HANDLE_DBC, m_handle.get(), commit ? SQL_COMMIT : SQL_ROLLBACK),
                   "SQLEndTran");
}

Statement::Statement(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection)), m_handle(SQL_HANDLE_STMT, m_connection->handle().get())
{}

} // namespace engine::odbc
