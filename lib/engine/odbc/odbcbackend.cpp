#include "engine/odbc/odbcbackend.h"

#include "engine/blobchunks.h"
#include "engine/config.h"
#include "engine/connectrequest.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/odbc/connectionstring.h"
#include "engine/odbc/driverapi.h"
#include "engine/odbc/markers.h"
#include "engine/odbc/odbchandles.h"
#include "engine/texts.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine::odbc {

namespace {

// Larger values go to the server as the long types; the short ones end at these lengths.
constexpr qsizetype longestShortText = 4000;
constexpr qsizetype longestShortBinary = 8000;
const QString defaultTdsVersion = u"7.4"_s;

bool isBinaryType(SQLSMALLINT type)
{
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

// One parameter's value, kept where the driver can read it until the statement has run.
struct ParameterBuffer
{
    QByteArray bytes;
    SQLBIGINT integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLLEN indicator = 0;
    QIODevice* source = nullptr; // data at execution
    qint64 sourceSize = 0;
};

class Parameters
{
public:
    Parameters(const Statement& statement, const QString& sql) : m_statement(statement), m_sql(sql) {}

    void add(const QVariant& value)
    {
        ParameterBuffer& buffer = m_buffers.emplace_back();
        const auto number = SQLUSMALLINT(m_buffers.size());
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER data = nullptr;
        SQLLEN capacity = 0;
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            buffer.indicator = SQL_NULL_DATA;
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            buffer.integer = value.toLongLong();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            data = &buffer.integer;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            buffer.real = value.toDouble();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 15;
            data = &buffer.real;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDateTime when = value.toDateTime().toLocalTime();
            buffer.timestamp.year = SQLSMALLINT(when.date().year());
            buffer.timestamp.month = SQLUSMALLINT(when.date().month());
            buffer.timestamp.day = SQLUSMALLINT(when.date().day());
            buffer.timestamp.hour = SQLUSMALLINT(when.time().hour());
            buffer.timestamp.minute = SQLUSMALLINT(when.time().minute());
            buffer.timestamp.second = SQLUSMALLINT(when.time().second());
            buffer.timestamp.fraction = SQLUINTEGER(when.time().msec()) * 1000000u;
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            columnSize = 23;
            digits = 3;
            data = &buffer.timestamp;
            break;
        }
        case QMetaType::QByteArray:
            buffer.bytes = value.toByteArray();
            cType = SQL_C_BINARY;
            sqlType = buffer.bytes.size() > longestShortBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = SQLULEN(qMax<qsizetype>(buffer.bytes.size(), 1));
            data = buffer.bytes.data();
            capacity = SQLLEN(buffer.bytes.size());
            buffer.indicator = capacity;
            break;
        default: {
            // As UTF-16, the form the driver gets every text in.
            const QString text = value.toString();
            buffer.bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            cType = SQL_C_WCHAR;
            sqlType = text.size() > longestShortText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            columnSize = SQLULEN(qMax<qsizetype>(text.size(), 1));
            data = buffer.bytes.data();
            capacity = SQLLEN(buffer.bytes.size());
            buffer.indicator = capacity;
            break;
        }
        }
        m_statement.check(api().SQLBindParameter(m_statement.get(), number, SQL_PARAM_INPUT, cType, sqlType,
                                                 columnSize, digits, data, capacity, &buffer.indicator),
                          "SQLBindParameter");
    }

    // The value is read from source while the statement runs, in pieces.
    void addStream(QIODevice* source, qint64 size)
    {
        ParameterBuffer& buffer = m_buffers.emplace_back();
        const auto number = SQLUSMALLINT(m_buffers.size());
        buffer.source = source;
        buffer.sourceSize = size;
        buffer.indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(size));
        // The buffer's address comes back from SQLParamData as the token of this parameter.
        m_statement.check(api().SQLBindParameter(m_statement.get(), number, SQL_PARAM_INPUT, SQL_C_BINARY,
                                                 SQL_LONGVARBINARY, SQLULEN(qMax<qint64>(size, 1)), 0,
                                                 &buffer, 0, &buffer.indicator),
                          "SQLBindParameter");
    }

    // Runs the statement, feeding data-at-execution parameters as the driver asks for them. Sent directly,
    // not prepared: a batch without parameters reaches the server as a plain batch, so a USE in it stays in
    // force.
    void execute()
    {
        SQLRETURN rc = api().SQLExecDirectW(m_statement.get(), reinterpret_cast<SQLWCHAR*>(m_sql.data()),
                                            SQLINTEGER(m_sql.size()));
        while (rc == SQL_NEED_DATA) {
            SQLPOINTER token = nullptr;
            rc = api().SQLParamData(m_statement.get(), &token);
            if (rc != SQL_NEED_DATA)
                break;
            auto* buffer = static_cast<ParameterBuffer*>(token);
            try {
                sendStream(*buffer);
            } catch (...) {
                // Ends the half-sent statement, so nothing of it reaches the table.
                api().SQLCancel(m_statement.get());
                throw;
            }
        }
        if (rc != SQL_NO_DATA)
            m_statement.check(rc, "SQLExecDirect");
    }

private:
    void sendStream(const ParameterBuffer& buffer)
    {
        if (!buffer.source)
            throw EngineError(texts::format(Text::ParameterWithoutStream));
        if (buffer.sourceSize == 0) {
            m_statement.check(api().SQLPutData(m_statement.get(), const_cast<char*>(""), 0), "SQLPutData");
            return;
        }
        forEachSourceChunk(*buffer.source, buffer.sourceSize, [this](const char* data, qint64 length) {
            m_statement.check(api().SQLPutData(m_statement.get(), const_cast<char*>(data), SQLLEN(length)),
                              "SQLPutData");
        });
    }

    const Statement& m_statement;
    QString m_sql;
    std::deque<ParameterBuffer> m_buffers; // stable addresses for the driver
};

// Bytes before the first NUL character of a UTF-16 piece of at most room bytes.
qint64 wideLength(const char* piece, qint64 room)
{
    qint64 length = 0;
    while (length + 1 < room && (piece[length] != 0 || piece[length + 1] != 0))
        length += 2;
    return length;
}

// Reads column (1-based) of the current row in pieces; sink gets each piece. False when the value is null.
bool readPieces(const Statement& statement, SQLUSMALLINT column, SQLSMALLINT cType,
                const std::function<void(const char*, qint64)>& sink)
{
    // Character pieces end in a NUL character the driver adds.
    const qint64 terminator = cType == SQL_C_WCHAR ? qint64(sizeof(SQLWCHAR)) : 0;
    QByteArray buffer(blobChunkSize + terminator, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = api().SQLGetData(statement.get(), column, cType, buffer.data(),
                                              SQLLEN(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        statement.check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return !first;
        first = false;
        const qint64 room = buffer.size() - terminator;
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        // A converting driver may fill a character piece short of the room rather than split a letter.
        const qint64 length = !truncated   ? qMin<qint64>(indicator, room)
                              : terminator ? wideLength(buffer.constData(), room)
                                           : room;
        if (length > 0)
            sink(buffer.constData(), length);
        if (!truncated)
            return true;
    }
}

QVariant readColumn(const Statement& statement, SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    SQLLEN indicator = 0;
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        SQLBIGINT value = 0;
        statement.check(api().SQLGetData(statement.get(), column, SQL_C_SBIGINT, &value, 0, &indicator),
                        "SQLGetData");
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(value));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double value = 0;
        statement.check(api().SQLGetData(statement.get(), column, SQL_C_DOUBLE, &value, 0, &indicator),
                        "SQLGetData");
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(value);
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATETIME: {
        SQL_TIMESTAMP_STRUCT value{};
        statement.check(
            api().SQLGetData(statement.get(), column, SQL_C_TYPE_TIMESTAMP, &value, 0, &indicator),
            "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return {};
        return QDateTime(QDate(value.year, value.month, value.day),
                         QTime(value.hour, value.minute, value.second, int(value.fraction / 1000000u)));
    }
    default:
        break;
    }
    QByteArray bytes;
    const bool binary = isBinaryType(sqlType);
    const bool present =
        readPieces(statement, column, binary ? SQL_C_BINARY : SQL_C_WCHAR,
                   [&bytes](const char* data, qint64 length) { bytes.append(data, length); });
    if (!present)
        return {};
    return binary ? QVariant(bytes)
                  : QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                bytes.size() / 2));
}

struct ResultColumn
{
    QString name;
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
};

QList<ResultColumn> describeResult(const Statement& statement)
{
    SQLSMALLINT count = 0;
    statement.check(api().SQLNumResultCols(statement.get(), &count), "SQLNumResultCols");
    QList<ResultColumn> columns;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        statement.check(api().SQLDescribeColW(statement.get(), i, name, SQLSMALLINT(std::size(name)),
                                              &nameLength, &type, &size, &digits, &nullable),
                        "SQLDescribeCol");
        const int length = qBound(0, int(nameLength), int(std::size(name)) - 1);
        columns.append(
            ResultColumn{QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length), type});
    }
    return columns;
}

struct ResultSet
{
    QList<ResultColumn> columns;
    std::vector<std::vector<QVariant>> rows;
};

// Reads every result of the statement that ran, those with columns in order. Errors of any statement of the
// batch are raised.
std::vector<ResultSet> readAllResults(const Statement& statement)
{
    std::vector<ResultSet> sets;
    for (;;) {
        QList<ResultColumn> columns = describeResult(statement);
        if (!columns.isEmpty()) {
            ResultSet set;
            set.columns = std::move(columns);
            for (;;) {
                const SQLRETURN rc = api().SQLFetch(statement.get());
                if (rc == SQL_NO_DATA)
                    break;
                statement.check(rc, "SQLFetch");
                std::vector<QVariant> row;
                row.reserve(size_t(set.columns.size()));
                for (int i = 0; i < set.columns.size(); ++i)
                    row.push_back(readColumn(statement, SQLUSMALLINT(i + 1), set.columns.at(i).type));
                set.rows.push_back(std::move(row));
            }
            sets.push_back(std::move(set));
        }
        const SQLRETURN rc = api().SQLMoreResults(statement.get());
        if (rc == SQL_NO_DATA)
            return sets;
        statement.check(rc, "SQLMoreResults");
    }
}

// The last result with columns of the statement that ran.
std::optional<ResultSet> readResults(const Statement& statement)
{
    std::vector<ResultSet> sets = readAllResults(statement);
    if (sets.empty())
        return std::nullopt;
    return std::move(sets.back());
}

// Rows read whole from the server. A table cursor knows which columns identify its rows.
class BufferedCursor : public Cursor
{
public:
    BufferedCursor(QList<ColumnInfo> columns, std::vector<std::vector<QVariant>> rows, QList<int> keyColumns)
        : m_columns(std::move(columns)), m_rows(std::move(rows)), m_keyColumns(std::move(keyColumns))
    {}

    QList<ColumnInfo> columns() const override { return m_columns; }
    bool atEnd() const override { return m_index >= m_rows.size(); }
    void next() override
    {
        if (!atEnd())
            ++m_index;
    }
    QVariant value(int column) const override
    {
        if (atEnd() || column < 0 || size_t(column) >= m_rows.at(m_index).size())
            return {};
        return m_rows.at(m_index).at(size_t(column));
    }
    QVariant rowKey() const override
    {
        if (atEnd() || m_keyColumns.isEmpty())
            return {};
        QVariantList key;
        for (int column : m_keyColumns)
            key.append(value(column));
        return key;
    }

private:
    QList<ColumnInfo> m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    QList<int> m_keyColumns;
    size_t m_index = 0;
};

std::unique_ptr<Statement> newStatement(const std::shared_ptr<Connection>& connection,
                                        int queryTimeoutSeconds)
{
    auto statement = std::make_unique<Statement>(connection);
    if (queryTimeoutSeconds > 0) {
        statement->check(api().SQLSetStmtAttr(statement->get(), SQL_ATTR_QUERY_TIMEOUT,
                                              reinterpret_cast<SQLPOINTER>(SQLULEN(queryTimeoutSeconds)), 0),
                         "SQLSetStmtAttr");
    }
    return statement;
}

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

} // namespace

QString bracketed(const QString& name)
{
    QString escaped = name;
    escaped.replace(u"]"_s, u"]]"_s);
    return u'[' + escaped + u']';
}

QString procedureCall(const QString& procedureName, const QStringList& parameterNames)
{
    QStringList parts;
    for (const QString& part : procedureName.trimmed().split(u'.'))
        parts.append(bracketed(part.trimmed()));
    QStringList arguments;
    for (const QString& name : parameterNames) {
        if (!isPlainIdentifier(name))
            throw EngineError(texts::format(Text::ProcedureParameterInvalid, {name, procedureName}));
        arguments.append(u"@%1 = ?"_s.arg(name));
    }
    QString call = u"EXEC "_s + parts.join(u'.');
    if (!arguments.isEmpty())
        call += u' ' + arguments.join(u", "_s);
    return call;
}

struct OdbcBackend::TableShape
{
    QList<ResultColumn> columns;
    QList<int> keyColumns; // the primary key, or every non-BLOB column of a table without one
};

OdbcBackend::OdbcBackend(std::shared_ptr<Connection> connection, int queryTimeoutSeconds)
    : m_connection(std::move(connection)), m_queryTimeoutSeconds(queryTimeoutSeconds)
{}

OdbcBackend::~OdbcBackend() = default;

std::unique_ptr<OdbcBackend> OdbcBackend::connect(const ConnectRequest& request)
{
    if (!request.server)
        throw EngineError(texts::format(Text::NoOdbcSettings, {request.serverName}));
    const ServerDefinition& server = *request.server;
    ConnectionTarget target;
    target.driver = server.odbcDriver;
    target.host = server.host.isEmpty() ? server.name : server.host;
    target.instance = server.instance;
    target.port = server.port;
    // A fixed version by default: FreeTDS's own default detects the version without a login timer.
    target.tdsVersion = server.tdsVersion.isEmpty() ? defaultTdsVersion : server.tdsVersion;
    target.database = request.databaseName;
    target.user = request.userName;
    target.password = request.password;
    auto connection = std::make_shared<Connection>();
    connection->connect(connectionString(target), server.loginTimeoutSeconds);
    return std::unique_ptr<OdbcBackend>(new OdbcBackend(std::move(connection), server.queryTimeoutSeconds));
}

std::unique_ptr<Cursor> OdbcBackend::execute(const QString& batch, const QVariantHash& params)
{
    const MarkedBatch marked = positionalMarkers(batch);
    // FreeTDS sends a batch with parameters through sp_executesql, whose USE ends with it; the batch's
    // database must hold for the connection's later batches, as a plain batch's does. Which USE ran (one
    // under an IF may not) only the server knows: the batch ends by asking it, and that database is used
    // again.
    const bool asksDatabase = !marked.parameterNames.isEmpty() && !marked.usedDatabase.isEmpty();
    std::unique_ptr<Statement> statement = newStatement(m_connection, m_queryTimeoutSeconds);
    Parameters bound(*statement, asksDatabase ? marked.sql + u"\n;SELECT DB_NAME()"_s : marked.sql);
    for (const QString& name : marked.parameterNames) {
        const auto value = params.constFind(asciiLower(name));
        if (value == params.constEnd())
            throw EngineError(texts::format(Text::ParameterValueMissing, {name}));
        bound.add(value.value());
    }
    bound.execute();
    std::vector<ResultSet> sets = readAllResults(*statement);
    if (asksDatabase && !sets.empty()) {
        const ResultSet asked = std::move(sets.back());
        sets.pop_back();
        const QString database = asked.rows.empty() || asked.rows.front().empty()
                                     ? QString()
                                     : asked.rows.front().front().toString();
        if (!database.isEmpty()) {
            std::unique_ptr<Statement> use = newStatement(m_connection, m_queryTimeoutSeconds);
            Parameters(*use, u"USE "_s + bracketed(database)).execute();
            readResults(*use);
        }
    }
    if (sets.empty())
        return nullptr;
    ResultSet& result = sets.back();
    QList<ColumnInfo> columns;
    for (const ResultColumn& column : std::as_const(result.columns))
        columns.append(ColumnInfo{column.name, false});
    return std::make_unique<BufferedCursor>(columns, std::move(result.rows), QList<int>());
}

OdbcBackend::TableShape OdbcBackend::describeTable(const QString& table)
{
    TableShape shape;
    {
        std::unique_ptr<Statement> probe = newStatement(m_connection, m_queryTimeoutSeconds);
        Parameters(*probe, u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(bracketed(table))).execute();
        shape.columns = describeResult(*probe);
        readResults(*probe);
    }
    if (shape.columns.isEmpty())
        throw EngineError(texts::format(Text::InvalidObjectName, {table}));

    Statement keys(m_connection);
    QString name = table;
    keys.check(api().SQLPrimaryKeysW(keys.get(), nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLWCHAR*>(name.data()), SQLSMALLINT(name.size())),
               "SQLPrimaryKeys");
    // Result columns of SQLPrimaryKeys: 4 COLUMN_NAME, 5 KEY_SEQ.
    QList<std::pair<qlonglong, QString>> keyColumns;
    for (;;) {
        const SQLRETURN rc = api().SQLFetch(keys.get());
        if (rc == SQL_NO_DATA)
            break;
        keys.check(rc, "SQLFetch");
        const QString column = readColumn(keys, 4, SQL_VARCHAR).toString();
        const qlonglong sequence = readColumn(keys, 5, SQL_SMALLINT).toLongLong();
        keyColumns.append({sequence, column});
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (const auto& key : std::as_const(keyColumns)) {
        for (int i = 0; i < shape.columns.size(); ++i) {
            if (sameName(shape.columns.at(i).name, key.second))
                shape.keyColumns.append(i);
        }
    }
    if (shape.keyColumns.size() != keyColumns.size() || keyColumns.isEmpty()) {
        shape.keyColumns.clear();
        // Long text cannot be compared with '=' on the server, so it identifies no row either.
        for (int i = 0; i < shape.columns.size(); ++i) {
            const SQLSMALLINT type = shape.columns.at(i).type;
            if (!isBinaryType(type) && type != SQL_LONGVARCHAR && type != SQL_WLONGVARCHAR)
                shape.keyColumns.append(i);
        }
    }
    return shape;
}

std::unique_ptr<Cursor> OdbcBackend::openTable(const QString& table)
{
    const TableShape shape = describeTable(table);
    QStringList selected;
    QList<ColumnInfo> columns;
    for (const ResultColumn& column : shape.columns) {
        const bool blob = isBinaryType(column.type);
        // A BLOB is only marked as present; its bytes stay on the server until they are asked for.
        selected.append(blob ? u"CASE WHEN %1 IS NULL THEN NULL ELSE 1 END"_s.arg(bracketed(column.name))
                             : bracketed(column.name));
        columns.append(ColumnInfo{column.name, blob});
    }
    std::unique_ptr<Statement> select = newStatement(m_connection, m_queryTimeoutSeconds);
    Parameters(*select, u"SELECT %1 FROM %2"_s.arg(selected.join(u", "_s), bracketed(table))).execute();
    std::vector<std::vector<QVariant>> rows;
    for (;;) {
        const SQLRETURN rc = api().SQLFetch(select->get());
        if (rc == SQL_NO_DATA)
            break;
        select->check(rc, "SQLFetch");
        std::vector<QVariant> row;
        for (int i = 0; i < shape.columns.size(); ++i) {
            const SQLSMALLINT type = columns.at(i).isBlob ? SQL_INTEGER : shape.columns.at(i).type;
            row.push_back(readColumn(*select, SQLUSMALLINT(i + 1), type));
        }
        rows.push_back(std::move(row));
    }
    return std::make_unique<BufferedCursor>(columns, std::move(rows), shape.keyColumns);
}

QVariant OdbcBackend::insertRecord(const QString& table, const QList<NewFieldValue>& fields)
{
    const TableShape shape = describeTable(table);
    QStringList columns;
    QStringList markers;
    for (const NewFieldValue& field : fields) {
        columns.append(bracketed(field.column));
        markers.append(u"?"_s);
    }
    const QString sql =
        fields.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(bracketed(table))
                         : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(bracketed(table), columns.join(u", "_s),
                                                                    markers.join(u", "_s));
    std::unique_ptr<Statement> insert = newStatement(m_connection, m_queryTimeoutSeconds);
    Parameters bound(*insert, sql);
    for (const NewFieldValue& field : fields) {
        if (field.blobSource)
            bound.addStream(field.blobSource, field.blobSize);
        else
            bound.add(field.value);
    }
    // One statement: the row and its BLOBs arrive together or not at all.
    bound.execute();
    readResults(*insert);

    QVariantList key;
    for (int column : shape.keyColumns) {
        QVariant value;
        for (const NewFieldValue& field : fields) {
            if (sameName(field.column, shape.columns.at(column).name))
                value = field.value;
        }
        key.append(value);
    }
    return key;
}

namespace {

// "WHERE [k1] = ? AND [k2] IS NULL ..." for the key of one row; the values to bind in keyValues.
QString rowCondition(const QStringList& keyNames, const QVariantList& key, QVariantList* keyValues)
{
    QStringList conditions;
    for (int i = 0; i < keyNames.size(); ++i) {
        const QVariant value = key.value(i);
        if (value.isNull()) {
            conditions.append(u"%1 IS NULL"_s.arg(bracketed(keyNames.at(i))));
        } else {
            conditions.append(u"%1 = ?"_s.arg(bracketed(keyNames.at(i))));
            keyValues->append(value);
        }
    }
    return conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
}

} // namespace

std::unique_ptr<Statement> OdbcBackend::selectColumnOfRow(const QString& table, const QVariant& rowKey,
                                                          const QString& column)
{
    const TableShape shape = describeTable(table);
    QStringList keyNames;
    for (int i : shape.keyColumns)
        keyNames.append(shape.columns.at(i).name);
    QVariantList keyValues;
    const QString condition = rowCondition(keyNames, rowKey.toList(), &keyValues);
    std::unique_ptr<Statement> select = newStatement(m_connection, m_queryTimeoutSeconds);
    Parameters bound(*select, u"SELECT %1 FROM %2%3"_s.arg(bracketed(column), bracketed(table), condition));
    for (const QVariant& value : std::as_const(keyValues))
        bound.add(value);
    bound.execute();
    return select;
}

QVariant OdbcBackend::readValue(const QString& table, const QVariant& rowKey, const QString& column)
{
    std::unique_ptr<Statement> select = selectColumnOfRow(table, rowKey, column);
    std::optional<ResultSet> result = readResults(*select);
    if (!result || result->rows.empty())
        throw EngineError(texts::format(Text::RecordGone, {table}));
    return result->rows.front().front();
}

void OdbcBackend::readBlob(const QString& table, const QVariant& rowKey, const QString& column,
                           QIODevice& out)
{
    std::unique_ptr<Statement> select = selectColumnOfRow(table, rowKey, column);
    const SQLRETURN rc = api().SQLFetch(select->get());
    if (rc == SQL_NO_DATA)
        throw EngineError(texts::format(Text::RecordGone, {table}));
    select->check(rc, "SQLFetch");
    readPieces(*select, 1, SQL_C_BINARY, [&out](const char* data, qint64 length) {
        if (out.write(data, length) != length)
            throw EngineError(cannotWriteTo(out));
    });
    select->check(api().SQLFreeStmt(select->get(), SQL_CLOSE), "SQLFreeStmt");
}

void OdbcBackend::pack(const QString& table)
{
    // A server table keeps no deleted records: there is nothing to rewrite, once the table is known.
    describeTable(table);
}

void OdbcBackend::executeProcedure(const QString& name, const QVariantHash& params)
{
    QStringList names = params.keys();
    std::sort(names.begin(), names.end());
    std::unique_ptr<Statement> call = newStatement(m_connection, m_queryTimeoutSeconds);
    Parameters bound(*call, procedureCall(name, names));
    for (const QString& parameter : std::as_const(names))
        bound.add(params.value(parameter));
    bound.execute();
    // Errors the procedure raises after its first result arrive with the later results.
    readResults(*call);
}

void OdbcBackend::startTransaction()
{
    if (m_inTransaction)
        throw EngineError(texts::format(Text::TransactionActive));
    m_connection->setAutocommit(false);
    m_inTransaction = true;
}

void OdbcBackend::commit()
{
    if (!m_inTransaction)
        throw EngineError(texts::format(Text::NoTransaction));
    try {
        m_connection->endTransaction(true);
    } catch (const EngineError&) {
        // What did not commit must not stay open either.
        try {
            m_connection->endTransaction(false);
        } catch (const EngineError&) {
            // The commit's failure is the one the user must see.
        }
        m_connection->setAutocommit(true);
        m_inTransaction = false;
        throw;
    }
    m_connection->setAutocommit(true);
    m_inTransaction = false;
}

void OdbcBackend::rollback()
{
    if (!m_inTransaction)
        throw EngineError(texts::format(Text::NoTransaction));
    m_connection->endTransaction(false);
    m_connection->setAutocommit(true);
    m_inTransaction = false;
}

bool OdbcBackend::inTransaction() const
{
    return m_inTransaction;
}

} // namespace engine::odbc
