#include "engine/embedded/embeddedbackend.h"

#include "engine/blobchunks.h"
#include "engine/config.h"
#include "engine/connectrequest.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/embedded/rights.h"
#include "engine/embedded/statementcursor.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/interpreter.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

#include <QIODevice>

#include <sqlite3.h>

#include <exception>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine::embedded {

namespace {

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
        if (sqlite3_blob_open(db.handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(),
                              rowid, write ? 1 : 0, &m_blob) != SQLITE_OK) {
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

void streamIntoBlob(SqliteDb& db, const QString& table, const QString& column, qint64 rowid,
                    QIODevice& source, qint64 size)
{
    BlobHandle blob(db, table, column, rowid, true);
    qint64 offset = 0;
    forEachSourceChunk(source, size, [&](const char* data, qint64 length) {
        blob.write(data, int(length), offset);
        offset += length;
    });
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
            throw EngineError(texts::format(Text::LoginFailed, {request.userName}));
        const std::optional<LoginInfo> login = server->login(request.userName);
        loginName = login->name;
        if (database.isEmpty())
            database = login->defaultDatabase;
    }
    if (database.isEmpty())
        database = u"master"_s;
    if (server->databaseFile(database).isEmpty())
        throw EngineError(texts::format(Text::CannotOpenRequestedDatabase, {database}));
    return std::make_unique<EmbeddedBackend>(ServerContext(*server, loginName, database));
}

std::unique_ptr<Cursor> EmbeddedBackend::execute(const QString& batch, const QVariantHash& params)
{
    return tsql::Interpreter(m_context).run(batch, params);
}

QString EmbeddedBackend::userTableName(const QString& table)
{
    return userTable(m_context, table).name;
}

QString EmbeddedBackend::qualified(const QString& userTableName)
{
    // An unqualified name would also find the tables of attached databases, master's among them.
    return u"main."_s + quoteIdentifier(userTableName);
}

QList<ColumnInfo> EmbeddedBackend::describeTable(const QString& table)
{
    Statement info =
        Statement::prepare(m_context.db(), u"PRAGMA main.table_info(%1)"_s.arg(quoteIdentifier(table)));
    QList<ColumnInfo> columns;
    while (info.step())
        columns.append(ColumnInfo{info.column(1).toString(), isBlobType(info.column(2).toString())});
    if (columns.isEmpty())
        throw EngineError(texts::format(Text::InvalidObjectName, {table}));
    return columns;
}

std::unique_ptr<Cursor> EmbeddedBackend::openTable(const QString& name)
{
    const QString table = userTableName(name);
    const QList<ColumnInfo> columns = describeTable(table);
    QStringList selected{u"rowid"_s};
    for (const ColumnInfo& column : columns) {
        // length() reads a BLOB's size from its header, so the bytes stay on disk.
        selected.append(column.isBlob ? u"length(%1)"_s.arg(quoteIdentifier(column.name))
                                      : quoteIdentifier(column.name));
    }
    Statement select = Statement::prepare(
        m_context.db(), u"SELECT %1 FROM %2"_s.arg(selected.join(u", "_s), qualified(table)));
    return std::make_unique<StatementCursor>(std::move(select), columns, true);
}

QVariant EmbeddedBackend::insertRecord(const QString& name, const QList<NewFieldValue>& fields)
{
    const QString table = userTableName(name);
    QStringList columns;
    QStringList values;
    for (const NewFieldValue& field : fields) {
        columns.append(quoteIdentifier(field.column));
        values.append(field.blobSource ? u"zeroblob(?)"_s : u"?"_s);
    }
    const QString sql = fields.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(qualified(table))
                                         : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                               qualified(table), columns.join(u", "_s), values.join(u", "_s));
    qint64 rowid = 0;
    bool inserted = false;
    const auto insertRow = [&] {
        Statement insert = Statement::prepare(m_context.db(), sql);
        // A value is stored in the form the SQL path stores it in (one form of datetime).
        const std::optional<tsql::CatalogueTable> catalogued = tsql::Catalogue(m_context.db()).table(table);
        for (int i = 0; i < fields.size(); ++i) {
            const NewFieldValue& field = fields.at(i);
            const tsql::CatalogueColumn* column = catalogued ? catalogued->column(field.column) : nullptr;
            insert.bind(i + 1, field.blobSource ? QVariant(field.blobSize)
                               : column         ? tsql::storedValue(column->type, field.value)
                                                : field.value);
        }
        insert.step();
        rowid = db().lastInsertRowid();
        inserted = true;
        for (const NewFieldValue& field : fields) {
            if (field.blobSource)
                streamIntoBlob(db(), table, field.column, rowid, *field.blobSource, field.blobSize);
        }
    };
    try {
        // The row and its BLOBs are one unit. No savepoint makes it one: a savepoint copies every page it
        // reuses (those of the release deleted just before, in the same transaction) into a statement
        // journal, and the archive would be written once more. Inside the caller's transaction a failure
        // removes the row again; otherwise the row has a transaction of its own.
        if (db().inTransaction()) {
            try {
                insertRow();
            } catch (...) {
                if (inserted) {
                    try {
                        Statement remove = Statement::prepare(
                            m_context.db(), u"DELETE FROM %1 WHERE rowid = ?"_s.arg(qualified(table)));
                        remove.bind(1, rowid);
                        remove.step();
                    } catch (const EngineError&) {
                        // The failure of the insert is the one the user must see; the caller's rollback
                        // removes the rest.
                    }
                }
                throw;
            }
        } else {
            db().inTransactionOfItsOwn(insertRow);
        }
    } catch (const EngineError& e) {
        throw EngineError(tsql::Catalogue(m_context.db())
                              .serverMessage(e.message(), m_context.databaseName(), u"INSERT"_s));
    }
    return QVariant(rowid);
}

QVariant EmbeddedBackend::readValue(const QString& name, const QVariant& rowKey, const QString& column)
{
    const QString table = userTableName(name);
    Statement select = Statement::prepare(m_context.db(), u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(
                                                              quoteIdentifier(column), qualified(table)));
    select.bind(1, rowKey);
    if (!select.step())
        throw EngineError(texts::format(Text::RecordGone, {table}));
    return select.column(0);
}

void EmbeddedBackend::readBlob(const QString& name, const QVariant& rowKey, const QString& column,
                               QIODevice& out)
{
    const QString table = userTableName(name);
    Statement kind = Statement::prepare(m_context.db(), u"SELECT typeof(%1) FROM %2 WHERE rowid = ?"_s.arg(
                                                            quoteIdentifier(column), qualified(table)));
    kind.bind(1, rowKey);
    if (!kind.step())
        throw EngineError(texts::format(Text::RecordGone, {table}));
    const QString type = kind.column(0).toString();
    kind.reset();
    if (type == u"null"_s)
        return;
    if (type != u"blob"_s && type != u"text"_s) {
        const QByteArray bytes = readValue(table, rowKey, column).toString().toUtf8();
        if (out.write(bytes) != bytes.size())
            throw EngineError(cannotWriteTo(out));
        return;
    }
    BlobHandle blob(db(), table, column, rowKey.toLongLong(), false);
    const qint64 size = blob.size();
    QByteArray buffer(blobChunkSize, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size;) {
        const int length = int(qMin(blobChunkSize, size - offset));
        blob.read(buffer.data(), length, offset);
        if (out.write(buffer.constData(), length) != length)
            throw EngineError(cannotWriteTo(out));
        offset += length;
    }
    blob.finish();
}

void EmbeddedBackend::pack(const QString& table)
{
    describeTable(userTableName(table));
    if (inTransaction())
        throw EngineError(texts::format(Text::PackInsideTransaction));
    db().exec(u"VACUUM"_s);
}

void EmbeddedBackend::executeProcedure(const QString& name, const QVariantHash& params)
{
    tsql::Interpreter(m_context).callProcedure(name, params);
}

void EmbeddedBackend::startTransaction()
{
    if (inTransaction())
        throw EngineError(texts::format(Text::TransactionActive));
    if (db().isReadOnly())
        throw EngineError(texts::format(Text::BeginInReadOnlyDatabase, {m_context.databaseName()}));
    db().exec(beginWriting());
}

void EmbeddedBackend::commit()
{
    if (!inTransaction())
        throw EngineError(texts::format(Text::NoTransaction));
    db().exec(u"COMMIT"_s);
}

void EmbeddedBackend::rollback()
{
    if (!inTransaction())
        throw EngineError(texts::format(Text::NoTransaction));
    db().exec(u"ROLLBACK"_s);
    // Tables made and dropped inside the transaction are gone again, also where the schema's version does
    // not tell (the catalogue's own rows).
    m_context.catalogues().clear();
}

bool EmbeddedBackend::inTransaction() const
{
    return db().inTransaction();
}

} // namespace engine::embedded
