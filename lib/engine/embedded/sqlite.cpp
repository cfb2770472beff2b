#include "engine/embedded/sqlite.h"

#include "engine/embedded/ownerfiles.h"
#include "engine/engineerror.h"
#include "engine/texts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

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

// How an existing database file is opened.
enum class Access
{
    ReadWrite,
    ReadOnly,
    // Read without locks or journals: only where nobody may write the folder and no WAL is left, so nothing
    // can change the file while it is read.
    Immutable,
};

QString systemError(const QString& path, int error)
{
    return texts::format(Text::PhysicalFileCannotBeOpened,
                         {path, QString::number(error), qt_error_string(error)});
}

quint32 bigEndian32(const QByteArray& bytes, int offset)
{
    const auto byte = [&](int i) { return quint32(quint8(bytes.at(offset + i))); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Why the file cannot be a database, or empty when its header and size hold. SQLite takes an empty file for
// an empty database and notices a file cut short only on the pages it reads, so both are told here.
QString headerProblem(const QString& path, const QString& databaseName)
{
    const QFileInfo info(path);
    const int refused = !info.exists() ? ENOENT : info.isDir() ? EISDIR : 0;
    QFile file(path);
    if (refused || !file.open(QIODevice::ReadOnly))
        return cannotOpenDatabase(databaseName, systemError(path, refused ? refused : EACCES));
    const QByteArray header = file.read(100);
    if (file.error() != QFileDevice::NoError)
        return cannotOpenDatabase(databaseName, systemError(path, EIO));
    const auto invalid = [&](const QString& property) {
        return cannotOpenDatabase(databaseName, texts::format(Text::FileHeaderInvalid, {path, property}));
    };
    if (header.size() < 100)
        return invalid(u"FILE SIZE"_s);
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return invalid(u"PageAudit"_s);
    const quint32 rawPageSize = (quint32(quint8(header.at(16))) << 8) | quint8(header.at(17));
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return invalid(u"PageAudit"_s);
    // The page count in the header holds when the file was last written as a whole (a checkpoint). A WAL left
    // behind may still complete a checkpoint cut off midway, so the size is only checked without one.
    const bool countHolds = bigEndian32(header, 24) == bigEndian32(header, 92);
    const qint64 pages = bigEndian32(header, 28);
    if (countHolds && pages > 0 && file.size() < pages * pageSize && fileSize(path + u"-wal"_s) == 0)
        return invalid(u"FILE SIZE"_s);
    return {};
}

Access accessFor(const QString& path, const QString& databaseName)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!mayWrite(folder)) {
        // SQLite keeps the WAL's index beside the file: a reader needs it there, or must make it.
        if (QFileInfo::exists(path + u"-shm"_s))
            return Access::ReadOnly;
        if (!anyoneMayWrite(folder) && fileSize(path + u"-wal"_s) == 0)
            return Access::Immutable;
        throw EngineError(cannotOpenDatabase(databaseName, systemError(folder, EACCES)));
    }
    return mayWrite(path) ? Access::ReadWrite : Access::ReadOnly;
}

QString uriFor(const QString& path, Access access)
{
    QString uri = u"file:"_s + QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(path), "/"));
    if (access == Access::ReadOnly)
        uri += u"?mode=ro"_s;
    else if (access == Access::Immutable)
        uri += u"?mode=ro&immutable=1"_s;
    return uri;
}

QString nameOf(const QString& path, const QString& databaseName)
{
    return databaseName.isEmpty() ? QFileInfo(path).completeBaseName() : databaseName;
}

// The checked file's access; throws the server's text for a file that cannot be a database.
Access checkExisting(const QString& path, const QString& databaseName)
{
    const QString problem = headerProblem(path, databaseName);
    if (!problem.isEmpty())
        throw EngineError(problem);
    return accessFor(path, databaseName);
}

} // namespace

std::shared_ptr<SqliteDb> SqliteDb::open(const QString& path, bool create, const QString& databaseName)
{
    const QString name = nameOf(path, databaseName);
    if (create && !createOwnerOnlyFile(path))
        throw EngineError(texts::format(Text::CannotCreateDatabaseFile, {path}));
    const Access access = create && fileSize(path) == 0 ? Access::ReadWrite : checkExisting(path, name);
    // Files made before they were created owner-only are tightened by their owner; SQLite gives the journal
    // files it makes the rights of the database file. A folder nobody may write is left as it is.
    if (access != Access::Immutable) {
        tightenToOwner(QFileInfo(path).absolutePath());
        for (const QString& file : {path, path + u"-wal"_s, path + u"-shm"_s})
            tightenToOwner(file);
    }
    sqlite3* raw = nullptr;
    const int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(uriFor(path, access).toUtf8().constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int error = raw ? sqlite3_system_errno(raw) : 0;
        sqlite3_close_v2(raw);
        throw EngineError(cannotOpenDatabase(name, systemError(path, error ? error : EACCES)));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    std::shared_ptr<SqliteDb> db(new SqliteDb(raw, path, name));
    // A commit that has returned must survive a crash: the WAL is synced at every commit, whatever the
    // library was built with (a build defaulting to NORMAL would only keep the file consistent).
    db->exec(u"PRAGMA synchronous=FULL"_s);
    // A checkpoint leaves the WAL at the size of the largest transaction (an archive of hundreds of MiB);
    // it is cut back to this size afterwards so the disk space is returned.
    db->exec(u"PRAGMA journal_size_limit=%1"_s.arg(walSizeLimit));
    return db;
}

QString SqliteDb::attachName(const QString& path, const QString& databaseName)
{
    const Access access = checkExisting(path, databaseName);
    return uriFor(path, access);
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
        throw EngineError(messageFor(rc, text));
    }
}

QString SqliteDb::errorText() const
{
    return messageFor(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

QString SqliteDb::messageFor(int code, const QString& sqliteText) const
{
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return texts::format(Text::ReadOnlyDatabase, {m_databaseName});
    case SQLITE_CORRUPT:
        return texts::format(Text::ConsistencyError, {m_path, m_databaseName});
    case SQLITE_NOTADB:
        return cannotOpenDatabase(m_databaseName,
                                  texts::format(Text::FileHeaderInvalid, {m_path, u"PageAudit"_s}));
    case SQLITE_CANTOPEN: {
        const int error = sqlite3_system_errno(m_db);
        return cannotOpenDatabase(m_databaseName, systemError(m_path, error ? error : EACCES));
    }
    default:
        // Not always SQLite's own words: a function of the dialect reports its error through SQLite.
        return fromSqlite(sqliteText, m_databaseName, false);
    }
}

bool SqliteDb::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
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
        throw EngineError(texts::format(Text::NoStatement));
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

namespace {

// Each text a statement can meet (those with a severity) as a pattern its filled-in messages match.
const std::vector<QRegularExpression>& patterns()
{
    static const std::vector<QRegularExpression> all = [] {
        static const QRegularExpression field(u"%[1-9]"_s);
        std::vector<QRegularExpression> list;
        for (const texts::Entry& entry : texts::entries()) {
            if (entry.severity == 0)
                continue;
            const QString text = QString::fromUtf16(entry.text);
            QString pattern;
            qsizetype done = 0;
            for (QRegularExpressionMatchIterator it = field.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                pattern += QRegularExpression::escape(text.mid(done, match.capturedStart() - done)) + u".*"_s;
                done = match.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(done));
            list.emplace_back(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
        }
        return list;
    }();
    return all;
}

} // namespace

bool isServerText(const QString& message)
{
    for (const QRegularExpression& pattern : patterns()) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

QString fromSqlite(const QString& sqliteMessage, const QString& databaseName, bool sqliteOwn)
{
    if (isServerText(sqliteMessage))
        return sqliteMessage;
    struct Mapping
    {
        const char* pattern; // SQLite's wording; its first group, if any, is the message's field
        Text error;
    };
    static const Mapping mappings[] = {
        {"^sub-select returns \\d+ columns - expected 1$", Text::SubqueryOneColumn},
        {"^\\d+ values for \\d+ columns$", Text::InsertColumnCount},
        {"^parser stack overflow$", Text::NestedTooDeeply},
        {"^Expression tree is too large", Text::NestedTooDeeply},
        {"^too many terms in compound SELECT$", Text::NestedTooDeeply},
        {"^too many arguments on function", Text::NestedTooDeeply},
        {"^SELECTs to the left and right of .* do not have the same number of result columns$",
         Text::UnionColumnCount},
        {"ORDER BY term does not match any column in the result set$", Text::OrderByNotInUnion},
        {"^misuse of aggregate", Text::AggregateInWhere},
        {"^aggregate functions are not allowed in the GROUP BY clause$", Text::AggregateInGroupBy},
        {"^no such column: (?:.*\\.)?(.*)$", Text::InvalidColumnName},
        {"^no such table: (?:main\\.)?(.*)$", Text::InvalidObjectName},
        {"^no such function: (.*)$", Text::NotAFunction},
        {"^ambiguous column name: (?:.*\\.)?(.*)$", Text::AmbiguousColumn},
        {"^too many SQL variables$", Text::TooManyParameters},
        {"^string or blob too big$", Text::Truncated},
        {"^database is locked$", Text::LockTimeout},
        {"^integer overflow$", Text::ArithmeticOverflow},
    };
    for (const Mapping& mapping : mappings) {
        const QRegularExpression pattern(QString::fromLatin1(mapping.pattern));
        const QRegularExpressionMatch match = pattern.match(sqliteMessage);
        if (!match.hasMatch())
            continue;
        if (mapping.error == Text::ArithmeticOverflow)
            return texts::format(mapping.error, {u"bigint"_s});
        return texts::format(mapping.error, {match.captured(1)});
    }
    if (sqliteMessage.startsWith(u"database or disk is full"_s))
        return texts::format(Text::DiskFull, {databaseName});
    if (sqliteMessage.startsWith(u"attempt to write a readonly database"_s))
        return texts::format(Text::ReadOnlyDatabase, {databaseName});
    return sqliteOwn ? texts::format(Text::InternalError) : sqliteMessage;
}

QString cannotOpenDatabase(const QString& databaseName, const QString& reason)
{
    return texts::format(Text::DatabaseCannotBeOpened, {databaseName}) + u' ' + reason;
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace engine::embedded
