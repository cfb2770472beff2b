#include "engine/odbc/odbchandles.h"

#include "engine/engineerror.h"
#include "engine/odbc/driverapi.h"
#include "engine/texts.h"

#include <vector>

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
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = api().SQLGetDiagRecW(handleType, handle, i, state, &nativeError, nullptr, 0, &length);
        if (!succeeded(rc))
            break;
        std::vector<SQLWCHAR> text(size_t(qMax<SQLSMALLINT>(length, 0)) + 1, 0);
        rc = api().SQLGetDiagRecW(handleType, handle, i, state, &nativeError, text.data(),
                                  SQLSMALLINT(text.size()), &length);
        if (!succeeded(rc))
            break;
        const qsizetype chars = qBound(qsizetype(0), qsizetype(length), qsizetype(text.size()) - 1);
        records.append(
            DiagnosticRecord{QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5), nativeError,
                             withoutDriverPrefixes(
                                 QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), chars))});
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
                   ? texts::format(Text::InvalidOdbcHandle, {QString::fromLatin1(call)})
                   : texts::format(Text::OdbcCallWithoutDiagnostic, {QString::fromLatin1(call)});
    }
    throw EngineError(text);
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
{
    const SQLRETURN rc = api().SQLAllocHandle(type, parent, &m_handle);
    if (!succeeded(rc)) {
        m_handle = SQL_NULL_HANDLE;
        // An allocation failure is recorded on the parent handle.
        const SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        if (parent != SQL_NULL_HANDLE)
            odbc::check(rc, parentType, parent, "SQLAllocHandle");
        throw EngineError(texts::format(Text::HandleNotAllocated));
    }
}

Handle::~Handle()
{
    api().SQLFreeHandle(m_type, m_handle);
}

Environment::Environment() : m_handle(SQL_HANDLE_ENV, SQL_NULL_HANDLE)
{
    m_handle.check(api().SQLSetEnvAttr(m_handle.get(), SQL_ATTR_ODBC_VERSION,
                                       reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                   "SQLSetEnvAttr");
}

Connection::Connection() : m_handle(SQL_HANDLE_DBC, m_environment.handle().get()) {}

Connection::~Connection()
{
    if (!m_connected)
        return;
    // Nothing here may throw; a connection that will not end cleanly is dropped by freeing its handle.
    if (!m_autocommit)
        api().SQLEndTran(SQL_HANDLE_DBC, m_handle.get(), SQL_ROLLBACK);
    api().SQLDisconnect(m_handle.get());
}

void Connection::connect(const QString& connectionString, int loginTimeoutSeconds)
{
    m_handle.check(
        api().SQLSetConnectAttr(m_handle.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(loginTimeoutSeconds, 1))), 0),
        "SQLSetConnectAttr");
    // The wide call: FreeTDS reads a narrow connection string as Latin-1, so Turkish letters of a login would
    // reach the server as the bytes of their UTF-8 form.
    QString text = connectionString;
    SQLSMALLINT length = 0;
    m_handle.check(api().SQLDriverConnectW(m_handle.get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                           SQLSMALLINT(text.size()), nullptr, 0, &length,
                                           SQL_DRIVER_NOPROMPT),
                   "SQLDriverConnect");
    m_connected = true;
}

void Connection::setAutocommit(bool on)
{
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    m_handle.check(
        api().SQLSetConnectAttr(m_handle.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
        "SQLSetConnectAttr");
    m_autocommit = on;
}

void Connection::endTransaction(bool commit)
{
    m_handle.check(api().SQLEndTran(SQL_HANDLE_DBC, m_handle.get(), commit ? SQL_COMMIT : SQL_ROLLBACK),
                   "SQLEndTran");
}

Statement::Statement(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection)), m_handle(SQL_HANDLE_STMT, m_connection->handle().get())
{}

} // namespace engine::odbc
