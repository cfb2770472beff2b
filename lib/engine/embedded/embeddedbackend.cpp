#include "engine/embedded/embeddedbackend.h"

#include "engine/config.h"
#include "engine/connectrequest.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <QIODevice>

#include <sqlite3.h>

#include <exception>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine::embedded {

namespace {

// BLOBs move between file and database in pieces of this size, whatever their length.
constexpr qint64 blobChunkSize = 64 * 1024;

// Reads one row ahead: the statement is reset as soon as the last row is known, so a cursor left open on its last
// row (a single-row module table, typically) holds no read snapshot that would keep the WAL from being
// checkpointed or make this connection's next write fail after another connection's commit.
class StatementCursor : public Cursor
{
public:
    StatementCursor(Statement statement, QList<ColumnInfo> columns, bool firstIsRowKey)
        : m_statement(std::move(statement)), m_columns(std::move(columns)), m_offset(firstIsRowKey ? 1 : 0)
    {
        readAhead();
        advance();
    }

    QList<ColumnInfo> columns() const override { return m_columns; }
    bool atEnd() const override { return m_atEnd; }
    void next() override
    {
        if (!m_atEnd)
            advance();
    }
    QVariant value(int column) const override
    {
        const int index = column + m_offset;
        return index >= 0 && index < int(m_row.size()) ? m_row.at(size_t(index)) : QVariant();
    }
    QVariant rowKey() const override { return m_offset && !m_row.empty() ? m_row.front() : QVariant(); }

private:
    void advance()
    {
        m_row.clear();
        if (m_aheadError) {
            // The step after the current row failed: report it now, where the caller asked for that row. Stepping
            // again would start over at the first row, so the cursor ends.
            m_atEnd = true;
            std::rethrow_exception(std::exchange(m_aheadError, nullptr));
        }
        if (!m_haveAhead) {
            m_atEnd = true;
            return;
        }
        m_row = std::move(m_ahead);
        m_ahead.clear();
        m_haveAhead = false;
        readAhead();
    }

    void readAhead()
    {
        if (m_statementDone)
            return;
        try {
            if (m_statement.step()) {
                const int count = m_statement.columnCount();
                m_ahead.reserve(size_t(count));
                for (int i = 0; i < count; ++i)
                    m_ahead.push_back(m_statement.column(i));
                m_haveAhead = true;
                return;
            }
            m_statementDone = true;
            m_statement.reset();
        } catch (...) {
            m_statementDone = true;
            m_aheadError = std::current_exception();
        }
    }

    Statement m_statement;
    QList<ColumnInfo> m_columns;
    int m_offset = 0;
    bool m_atEnd = false;
    bool m_statementDone = false;
    bool m_haveAhead = false;
    std::exception_ptr m_aheadError;
    std::vector<QVariant> m_row;
    std::vector<QVariant> m_ahead;
};

void bindParams(Statement& statement, const QVariantHash& params)
{
    for (int i = 1; i <= statement.parameterCount(); ++i) {
        const QString name = statement.parameterName(i);
        if (name.size() < 2)
            throw EngineError(u"Only named parameters (:name) are supported."_s);
        const QString key = asciiLower(name.mid(1));
        const auto it = params.constFind(key);
        if (it == params.constEnd())
            throw EngineError(u"No value for parameter '%1'."_s.arg(name.mid(1)));
        statement.bind(i, it.value());
    }
}

bool isBlobType(const QString& declaredType)
{
    const QString type = asciiLower(declaredType);
    return type.contains(u"blob"_s) || type.contains(u"image"_s) || type.contains(u"binary"_s);
}

class BlobHandle
{
public:
    BlobHandle(SqliteDb& db, const QString& table, const QString& column, qint64 rowid, bool write) : m_db(db)
    {
        if (sqlite3_blob_open(db.handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid,
                              write ? 1 : 0, &m_blob) != SQLITE_OK) {
            const QString text = db.errorText();
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            throw EngineError(text);
        }
    }
    ~BlobHandle() { sqlite3_blob_close(m_blob); }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    qint64 size() const { return sqlite3_blob_bytes(m_blob); }
    void write(const char* data, int length, qint64 offset)
    {
        if (sqlite3_blob_write(m_blob, data, length, int(offset)) != SQLITE_OK)
            m_db.raise();
    }
    void read(char* data, int length, qint64 offset)
    {
        if (sqlite3_blob_read(m_blob, data, length, int(offset)) != SQLITE_OK)
            m_db.raise();
    }
    void finish()
    {
        const int rc = sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        if (rc != SQLITE_OK)
            m_db.raise();
    }

private:
    SqliteDb& m_db;
    sqlite3_blob* m_blob = nullptr;
};

void streamIntoBlob(SqliteDb& db, const QString& table, const QString& column, qint64 rowid, QIODevice& source,
                    qint64 size)
{
    BlobHandle blob(db, table, column, rowid, true);
    QByteArray buffer(blobChunkSize, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < size) {
        const qint64 wanted = qMin(blobChunkSize, size - offset);
        const qint64 got = source.read(buffer.data(), wanted);
        if (got <= 0)
            throw EngineError(u"The BLOB source ended after %1 of %2 bytes."_s.arg(offset).arg(size));
        blob.write(buffer.constData(), int(got), offset);
        offset += got;
    }
    char extra = 0;
    if (source.read(&extra, 1) > 0)
        throw EngineError(u"The BLOB source grew beyond its %1 bytes while it was stored."_s.arg(size));
    blob.finish();
}

} // namespace

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::connect(const ConnectRequest& request)
{
    std::optional<EmbeddedServer> server = EmbeddedServer::find(request.dataRoot, request.serverName);
    if (!server) {
        const std::optional<ServerDefinition>& def = request.server;
        if (!def || def->saPassword.isEmpty() || !isSafeObjectName(request.serverName))
            throw EngineError(serverNotFoundMessage());
        server = EmbeddedServer::create(request.dataRoot, request.serverName, def->saPassword);
    }
    QString database = request.databaseName;
    QString loginName;
    if (request.checkLogin) {
        if (!server->checkLogin(request.userName, request.password))
            throw EngineError(u"Login failed for user '%1'."_s.arg(request.userName));
        const std::optional<LoginInfo> login = server->login(request.userName);
        loginName = login->name;
        if (database.isEmpty())
            database = login->defaultDatabase;
    }
    if (database.isEmpty())
        database = u"master"_s;
    if (server->databaseFile(database).isEmpty())
        throw EngineError(u"Cannot open database \"%1\" requested by the login. The login failed."_s.arg(database));
    return std::make_unique<EmbeddedBackend>(ServerContext(*server, loginName, database));
}

std::unique_ptr<Cursor> EmbeddedBackend::execute(const QString& batch, const QVariantHash& params)
{
    return runNative(batch, params);
}

std::unique_ptr<Cursor> EmbeddedBackend::runNative(const QString& batch, const QVariantHash& params)
{
    const QByteArray sql = batch.toUtf8();
    int pos = 0;
    for (;;) {
        Statement statement = Statement::prepare(m_context.db(), sql, &pos);
        if (!statement.valid())
            return nullptr;
        bindParams(statement, params);
        const bool last = onlyBlanksAndComments(sql, pos);
        if (last && statement.columnCount() > 0) {
            QList<ColumnInfo> columns;
            for (int i = 0; i < statement.columnCount(); ++i)
                columns.append(ColumnInfo{statement.columnName(i), false});
            return std::make_unique<StatementCursor>(std::move(statement), columns, false);
        }
        while (statement.step()) {
        }
        if (last)
            return nullptr;
    }
}

QList<ColumnInfo> EmbeddedBackend::describeTable(const QString& table)
{
    Statement info = Statement::prepare(m_context.db(), u"PRAGMA table_info(%1)"_s.arg(quoteIdentifier(table)));
    QList<ColumnInfo> columns;
    while (info.step())
        columns.append(ColumnInfo{info.column(1).toString(), isBlobType(info.column(2).toString())});
    if (columns.isEmpty())
        throw EngineError(u"Invalid object name '%1'."_s.arg(table));
    return columns;
}

std::unique_ptr<Cursor> EmbeddedBackend::openTable(const QString& table)
{
    const QList<ColumnInfo> columns = describeTable(table);
    QStringList selected{u"rowid"_s};
    for (const ColumnInfo& column : columns) {
        // length() reads a BLOB's size from its header, so the bytes stay on disk.
        selected.append(column.isBlob ? u"length(%1)"_s.arg(quoteIdentifier(column.name))
                                      : quoteIdentifier(column.name));
    }
    Statement select =
        Statement::prepare(m_context.db(), u"SELECT %1 FROM %2"_s.arg(selected.join(u", "_s), quoteIdentifier(table)));
    return std::make_unique<StatementCursor>(std::move(select), columns, true);
}

QVariant EmbeddedBackend::insertRecord(const QString& table, const QList<NewFieldValue>& fields)
{
    QStringList columns;
    QStringList values;
    for (const NewFieldValue& field : fields) {
        columns.append(quoteIdentifier(field.column));
        values.append(field.blobSource ? u"zeroblob(?)"_s : u"?"_s);
    }
    const QString sql = fields.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoteIdentifier(table))
                                         : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                               quoteIdentifier(table), columns.join(u", "_s), values.join(u", "_s));
    // A savepoint nests inside a caller's transaction and makes the row and its BLOBs one unit.
    db().exec(u"SAVEPOINT velka_post"_s);
    try {
        Statement insert = Statement::prepare(m_context.db(), sql);
        for (int i = 0; i < fields.size(); ++i) {
            const NewFieldValue& field = fields.at(i);
            insert.bind(i + 1, field.blobSource ? QVariant(field.blobSize) : field.value);
        }
        insert.step();
        const qint64 rowid = sqlite3_last_insert_rowid(db().handle());
        for (const NewFieldValue& field : fields) {
            if (field.blobSource)
                streamIntoBlob(db(), table, field.column, rowid, *field.blobSource, field.blobSize);
        }
        db().exec(u"RELEASE velka_post"_s);
        return QVariant(rowid);
    } catch (...) {
        try {
            db().exec(u"ROLLBACK TO velka_post; RELEASE velka_post"_s);
        } catch (const EngineError&) {
            // The original failure is the one the user must see.
        }
        throw;
    }
}

QVariant EmbeddedBackend::readValue(const QString& table, const QVariant& rowKey, const QString& column)
{
    Statement select = Statement::prepare(
        m_context.db(), u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(quoteIdentifier(column), quoteIdentifier(table)));
    select.bind(1, rowKey);
    if (!select.step())
        throw EngineError(u"The record is no longer in table '%1'."_s.arg(table));
    return select.column(0);
}

void EmbeddedBackend::readBlob(const QString& table, const QVariant& rowKey, const QString& column, QIODevice& out)
{
    Statement kind = Statement::prepare(
        m_context.db(), u"SELECT typeof(%1) FROM %2 WHERE rowid = ?"_s.arg(quoteIdentifier(column), quoteIdentifier(table)));
    kind.bind(1, rowKey);
    if (!kind.step())
        throw EngineError(u"The record is no longer in table '%1'."_s.arg(table));
    const QString type = kind.column(0).toString();
    kind.reset();
    if (type == u"null"_s)
        return;
    if (type != u"blob"_s && type != u"text"_s) {
        const QByteArray bytes = readValue(table, rowKey, column).toString().toUtf8();
        if (out.write(bytes) != bytes.size())
            throw EngineError(out.errorString());
        return;
    }
    BlobHandle blob(db(), table, column, rowKey.toLongLong(), false);
    const qint64 size = blob.size();
    QByteArray buffer(blobChunkSize, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size;) {
        const int length = int(qMin(blobChunkSize, size - offset));
        blob.read(buffer.data(), length, offset);
        if (out.write(buffer.constData(), length) != length)
            throw EngineError(out.errorString());
        offset += length;
    }
    blob.finish();
}

void EmbeddedBackend::pack(const QString& table)
{
    describeTable(table);
    if (inTransaction())
        throw EngineError(u"A table cannot be packed inside a transaction."_s);
    db().exec(u"VACUUM"_s);
}

void EmbeddedBackend::executeProcedure(const QString& name, const QVariantHash& params)
{
    Q_UNUSED(params);
    // The system procedures arrive with the statement interpreter.
    throw EngineError(u"Could not find stored procedure '%1'."_s.arg(name));
}

void EmbeddedBackend::startTransaction()
{
    if (inTransaction())
        throw EngineError(u"A transaction is already active."_s);
    db().exec(u"BEGIN"_s);
}

void EmbeddedBackend::commit()
{
    if (!inTransaction())
        throw EngineError(u"No transaction is active."_s);
    db().exec(u"COMMIT"_s);
}

void EmbeddedBackend::rollback()
{
    if (!inTransaction())
        throw EngineError(u"No transaction is active."_s);
    db().exec(u"ROLLBACK"_s);
}

bool EmbeddedBackend::inTransaction() const
{
    return db().inTransaction();
}

} // namespace engine::embedded
