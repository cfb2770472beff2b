#include "engine/embedded/sqlite.h"

#include "engine/embedded/ownerfiles.h"
#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine::embedded {

namespace {

// A writer on another connection (the other connection of the same program, another computer's updater
// storing an archive) is waited for this long, then the statement fails with the server's lock time-out.
constexpr int busyTimeoutMs = 60000;

constexpr qint64 walSizeLimit = 64 * 1024 * 1024;

QString dateTimeText(const QDateTime& value)
{
    return value.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace

std::shared_ptr<SqliteDb> SqliteDb::open(const QString& path, bool create)
{
    if (create && !createOwnerOnlyFile(path))
        throw EngineError(u"Cannot create database file \"%1\"."_s.arg(path));
    // Files made before they were created owner-only are tightened by their owner; SQLite gives the journal
    // files it makes the rights of the database file.
    tightenToOwner(QFileInfo(path).absolutePath());
    for (const QString& file : {path, path + u"-wal"_s, path + u"-shm"_s})
        tightenToOwner(file);
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw EngineError(u"Cannot open database file \"%1\": %2"_s.arg(path, why));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    std::shared_ptr<SqliteDb> db(new SqliteDb(raw, path));
    // A commit that has returned must survive a crash: the WAL is synced at every commit, whatever the
    // library was built with (a build defaulting to NORMAL would only keep the file consistent).
    db->exec(u"PRAGMA synchronous=FULL"_s);
    // A checkpoint leaves the WAL at the size of the largest transaction (an archive of hundreds of MiB);
    // it is cut back to this size afterwards so the disk space is returned.
    db->exec(u"PRAGMA journal_size_limit=%1"_s.arg(walSizeLimit));
    return db;
}

SqliteDb::~SqliteDb()
{
    // close_v2 defers the close until every statement is finalized.
    sqlite3_close_v2(m_db);
}

void SqliteDb::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw EngineError(serverMessage(text));
    }
}

QString SqliteDb::errorText() const
{
    return serverMessage(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteDb::raise() const
{
    throw EngineError(errorText());
}

void SqliteDb::asOneUnit(const QString& begin, const QString& end, const QString& undo,
                         const std::function<void()>& work)
{
    exec(begin);
    try {
        work();
        exec(end);
    } catch (...) {
        try {
            exec(undo);
        } catch (const EngineError&) {
            // The failure of the work is the one the user must see.
        }
        throw;
    }
}

void SqliteDb::inSavepoint(const std::function<void()>& work)
{
    if (!inTransaction()) {
        inTransactionOfItsOwn(work);
        return;
    }
    asOneUnit(u"SAVEPOINT velka_unit"_s, u"RELEASE velka_unit"_s,
              u"ROLLBACK TO velka_unit; RELEASE velka_unit"_s, work);
}

void SqliteDb::inTransactionOfItsOwn(const std::function<void()>& work)
{
    asOneUnit(beginWriting(), u"COMMIT"_s, u"ROLLBACK"_s, work);
}

qint64 SqliteDb::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool SqliteDb::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

Statement Statement::prepare(std::shared_ptr<SqliteDb> db, const QByteArray& sql, int* pos)
{
    const char* begin = sql.constData() + *pos;
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db->handle(), begin, int(sql.size() - *pos), &stmt, &tail);
    if (rc != SQLITE_OK)
        db->raise();
    *pos = tail ? int(tail - sql.constData()) : int(sql.size());
    return Statement(std::move(db), stmt);
}

Statement Statement::prepare(std::shared_ptr<SqliteDb> db, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    int pos = 0;
    Statement statement = prepare(std::move(db), utf8, &pos);
    if (!statement.valid())
        throw EngineError(u"No SQL statement to run."_s);
    return statement;
}

Statement::Statement(Statement&& other) noexcept : m_db(std::move(other.m_db)), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::move(other.m_db);
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(m_stmt, index));
}

void Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            // Stored as local time, as it is read back.
            const QByteArray text = dateTimeText(value.toDateTime().toLocalTime()).toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db->raise();
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString text = m_db->errorText();
    sqlite3_reset(m_stmt);
    throw EngineError(text);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::column(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

QString beginWriting()
{
    // The write lock is taken at the start, where a busy database is waited for. A deferred transaction
    // that has read cannot wait: when another connection has written since, its first write fails at once.
    return u"BEGIN IMMEDIATE"_s;
}

QString serverMessage(const QString& sqliteMessage)
{
    static const QString noSuchTable = u"no such table: "_s;
    if (sqliteMessage.startsWith(noSuchTable)) {
        QString name = sqliteMessage.mid(noSuchTable.size()).trimmed();
        if (name.startsWith(u"main."_s))
            name = name.mid(5);
        return u"Invalid object name '%1'."_s.arg(name);
    }
    if (sqliteMessage == u"database is locked"_s)
        return u"Lock request time out period exceeded."_s;
    return sqliteMessage;
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace engine::embedded
