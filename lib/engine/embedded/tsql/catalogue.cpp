#include "engine/embedded/tsql/catalogue.h"

#include "engine/embedded/rights.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <QDateTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;
using embedded::SqliteDb;
using embedded::Statement;

namespace {

QString nowText()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

// CHECK constraints carry what failed in their names: velka_check:<kind>:<type>.
QString check(const QString& kind, const TypeSpec& type, const QString& condition)
{
    return u" CONSTRAINT %1 CHECK (%2)"_s.arg(
        quoteIdentifier(u"velka_check:%1:%2"_s.arg(kind, typeName(type.type))), condition);
}

QString columnSql(const CatalogueColumn& column)
{
    const QString name = quoteIdentifier(column.name);
    QString sql = name + u' ' + typeText(column.type);
    if (isTextType(column.type.type))
        sql += u" COLLATE NOCASE"_s; // the server's default collation ignores case
    // An identity column is filled by its trigger right after the insert.
    if (column.notNull && !column.identity)
        sql += u" NOT NULL"_s;
    if (!column.defaultSql.isEmpty())
        sql += u" DEFAULT (%1)"_s.arg(column.defaultSql);
    const TypeSpec& type = column.type;
    if (type.length > 0)
        sql += check(u"truncate"_s, type, u"length(%1) <= %2"_s.arg(name).arg(type.length));
    if (const IntegerRange* range = integerRange(type.type)) {
        sql += check(u"convert"_s, type, u"typeof(%1) IN ('integer', 'null')"_s.arg(name));
        sql +=
            check(u"overflow"_s, type, u"%1 BETWEEN %2 AND %3"_s.arg(name).arg(range->low).arg(range->high));
    } else if (type.type == DataType::Bit || type.type == DataType::Float || type.type == DataType::Numeric) {
        sql += check(u"convert"_s, type, u"typeof(%1) IN ('integer', 'real', 'null')"_s.arg(name));
        if (type.type == DataType::Numeric)
            sql += check(
                u"overflow"_s, type,
                u"abs(%1) < %2"_s.arg(name).arg(std::pow(10.0, type.precision - type.scale), 0, 'g', 17));
    } else if (type.type == DataType::DateTime) {
        sql += check(u"convert"_s, type, u"%1 IS NULL OR julianday(%1) IS NOT NULL"_s.arg(name));
    }
    return sql;
}

QString keyIndexName(const CatalogueTable& table, const CatalogueKey& key)
{
    if (key.id)
        return u"velka_key_%1"_s.arg(key.id);
    return u"velka_ix_%1_%2"_s.arg(table.id).arg(key.name);
}

// What a key's index is made of. The server takes NULLs for equal in a unique key, SQLite for distinct: a
// nullable column of a unique key is indexed as whether it is null beside its value, so that a second NULL
// is a duplicate as on the server.
QStringList keyParts(const CatalogueTable& table, const CatalogueKey& key)
{
    QStringList parts;
    for (const QString& name : key.columns) {
        const CatalogueColumn* column = table.column(name);
        const QString quoted = quoteIdentifier(column ? column->name : name);
        if (key.kind == u"IX"_s || !column || column->notNull) {
            parts.append(quoted);
            continue;
        }
        parts.append(quoted + u" IS NULL"_s);
        parts.append(u"ifnull(%1, '')"_s.arg(quoted) +
                     (isTextType(column->type.type) ? u" COLLATE NOCASE"_s : QString()));
    }
    return parts;
}

} // namespace

const CatalogueColumn* CatalogueTable::column(const QString& name) const
{
    for (const CatalogueColumn& c : columns) {
        if (sameName(c.name, name))
            return &c;
    }
    return nullptr;
}

std::optional<CatalogueTable> CatalogueCache::table(const std::shared_ptr<SqliteDb>& db,
                                                    const QString& schema, const QString& name)
{
    Schema& entry = m_schemas[schema];
    if (!entry.version.valid()) {
        entry.version = Statement::prepare(db, u"PRAGMA %1.schema_version"_s.arg(quoteIdentifier(schema)));
        entry.commits = Statement::prepare(db, u"PRAGMA %1.data_version"_s.arg(quoteIdentifier(schema)));
    }
    auto read = [](Statement& statement) {
        statement.reset();
        const qint64 value = statement.step() ? statement.column(0).toLongLong() : -1;
        statement.reset();
        return value;
    };
    // The schema as this connection sees it, and what other connections have committed to the file.
    const std::pair<qint64, qint64> readAt{read(entry.version), read(entry.commits)};
    if (readAt != entry.readAt) {
        entry.tables.clear();
        entry.readAt = readAt;
    }
    const QString key = asciiLower(name);
    auto it = entry.tables.find(key);
    if (it == entry.tables.end())
        it = entry.tables.emplace(key, Catalogue(db, schema).table(name)).first;
    return it->second;
}

void CatalogueCache::clear()
{
    m_schemas.clear();
}

QString readExpression(const CatalogueColumn& column, const QString& quotedName)
{
    if (column.type.type == DataType::Char && column.type.length > 0)
        return u"substr(%1 || '%2', 1, %3)"_s.arg(quotedName, QString(column.type.length, u' '))
            .arg(column.type.length);
    if (column.type.type == DataType::Bit)
        return u"CASE WHEN %1 IS NULL THEN NULL WHEN %1 <> 0 THEN 1 ELSE 0 END"_s.arg(quotedName);
    if (column.type.type == DataType::Numeric)
        return u"round(%1, %2)"_s.arg(quotedName).arg(column.type.scale);
    return quotedName;
}

Catalogue::Catalogue(std::shared_ptr<SqliteDb> db, const QString& schema)
    : m_db(std::move(db)), m_schema(schema)
{}

QString Catalogue::table(const char* name) const
{
    return quoteIdentifier(m_schema) + u'.' + QLatin1StringView(name);
}

void Catalogue::ensure(SqliteDb& db)
{
    Statement exists =
        Statement::prepare(db.shared(), u"SELECT 1 FROM sqlite_master WHERE name = 'velka_objects'"_s);
    if (exists.step())
        return;
    exists = Statement();
    db.exec(u"SAVEPOINT velka_catalogue"_s);
    try {
        db.exec(
            u"CREATE TABLE IF NOT EXISTS velka_objects (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE "
            u"NOCASE,"
            " xtype TEXT NOT NULL, parent_obj INTEGER NOT NULL DEFAULT 0, crdate TEXT);"
            "CREATE INDEX IF NOT EXISTS velka_objects_name ON velka_objects (name);"
            "CREATE TABLE IF NOT EXISTS velka_columns (object_id INTEGER NOT NULL, colid INTEGER NOT NULL,"
            " name TEXT NOT NULL COLLATE NOCASE, type TEXT NOT NULL, length INTEGER, prec INTEGER, scale "
            "INTEGER,"
            " not_null INTEGER NOT NULL, ident_seed INTEGER, ident_step INTEGER, ident_current INTEGER,"
            " default_id INTEGER, default_sql TEXT, PRIMARY KEY (object_id, colid));"
            "CREATE TABLE IF NOT EXISTS velka_keys (object_id INTEGER NOT NULL, table_id INTEGER NOT NULL,"
            " name TEXT NOT NULL COLLATE NOCASE, kind TEXT NOT NULL, columns TEXT NOT NULL)"_s);
        // Tables made before the catalogue existed are taken in with the types SQLite kept for them.
        std::vector<QString> legacy;
        {
            Statement tables = Statement::prepare(
                db.shared(),
                u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'velka\\_%' "
                "ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
            while (tables.step())
                legacy.push_back(tables.column(0).toString());
        }
        for (const QString& name : legacy) {
            Statement insert = Statement::prepare(
                db.shared(),
                u"INSERT INTO velka_objects (name, xtype, parent_obj, crdate) VALUES (?, 'U', 0, ?)"_s);
            insert.bind(1, name);
            insert.bind(2, nowText());
            insert.step();
            const qint64 id = db.lastInsertRowid();
            Statement info =
                Statement::prepare(db.shared(), u"PRAGMA table_info(%1)"_s.arg(quoteIdentifier(name)));
            while (info.step()) {
                const TypeSpec type = parseDeclaredType(info.column(2).toString());
                Statement column = Statement::prepare(
                    db.shared(),
                    u"INSERT INTO velka_columns (object_id, colid, name, type, length, prec, scale, not_null)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
                column.bind(1, id);
                column.bind(2, info.column(0).toInt() + 1);
                column.bind(3, info.column(1));
                column.bind(4, typeName(type.type));
                column.bind(5, type.length);
                column.bind(6, type.precision);
                column.bind(7, type.scale);
                column.bind(8, info.column(3).toInt() != 0 || info.column(5).toInt() != 0);
                column.step();
            }
        }
        db.exec(u"RELEASE velka_catalogue"_s);
    } catch (...) {
        try {
            db.exec(u"ROLLBACK TO velka_catalogue; RELEASE velka_catalogue"_s);
        } catch (const EngineError&) {
            // The failure that got us here is the one to report.
        }
        throw;
    }
}

std::optional<CatalogueTable> Catalogue::table(const QString& name) const
{
    CatalogueTable result;
    {
        Statement object = Statement::prepare(
            m_db, u"SELECT id, name FROM %1 WHERE name = ? AND xtype = 'U'"_s.arg(table("velka_objects")));
        object.bind(1, name);
        if (!object.step())
            return std::nullopt;
        result.id = object.column(0).toLongLong();
        result.name = object.column(1).toString();
    }
    Statement columns =
        Statement::prepare(m_db, u"SELECT colid, name, type, length, prec, scale, not_null, ident_seed, "
                                 u"ident_step, default_id, default_sql"
                                 " FROM %1 WHERE object_id = ? ORDER BY colid"_s.arg(table("velka_columns")));
    columns.bind(1, result.id);
    while (columns.step()) {
        CatalogueColumn column;
        column.colid = columns.column(0).toInt();
        column.name = columns.column(1).toString();
        column.type.type = typeNamed(columns.column(2).toString()).value_or(DataType::Unknown);
        column.type.length = columns.column(3).isNull() ? -1 : columns.column(3).toInt();
        column.type.precision = columns.column(4).isNull() ? -1 : columns.column(4).toInt();
        column.type.scale = columns.column(5).isNull() ? -1 : columns.column(5).toInt();
        column.notNull = columns.column(6).toInt() != 0;
        column.identity = !columns.column(7).isNull();
        column.identitySeed = columns.column(7).toLongLong();
        column.identityStep = columns.column(8).toLongLong();
        column.defaultId = columns.column(9).toLongLong();
        column.defaultSql = columns.column(10).toString();
        result.columns.push_back(column);
    }
    Statement keys = Statement::prepare(
        m_db, u"SELECT object_id, name, kind, columns FROM %1 WHERE table_id = ? ORDER BY rowid"_s.arg(
                  table("velka_keys")));
    keys.bind(1, result.id);
    while (keys.step()) {
        result.keys.push_back(CatalogueKey{keys.column(0).toLongLong(), keys.column(1).toString(),
                                           keys.column(2).toString(),
                                           keys.column(3).toString().split(u'\t')});
    }
    return result;
}

bool Catalogue::objectExists(const QString& name) const
{
    Statement object =
        Statement::prepare(m_db, u"SELECT 1 FROM %1 WHERE name = ?"_s.arg(table("velka_objects")));
    object.bind(1, name);
    return object.step();
}

qint64 Catalogue::addObject(const QString& name, const QString& xtype, qint64 parent)
{
    if (objectExists(name))
        raise(Text::ObjectExists, {name});
    Statement insert = Statement::prepare(
        m_db, u"INSERT INTO %1 (name, xtype, parent_obj, crdate) VALUES (?, ?, ?, ?)"_s.arg(
                  table("velka_objects")));
    insert.bind(1, name);
    insert.bind(2, xtype);
    insert.bind(3, parent);
    insert.bind(4, nowText());
    insert.step();
    return m_db->lastInsertRowid();
}

void Catalogue::createTable(const CreateTableStmt& statement, const QStringList& defaultSql)
{
    const QString& name = statement.table.name;
    {
        // A table SQLite has that the catalogue does not know is in the way as well.
        Statement native = Statement::prepare(m_db, u"SELECT 1 FROM sqlite_master WHERE name = ?"_s);
        native.bind(1, name);
        if (native.step() || objectExists(name))
            raise(Text::ObjectExists, {name});
    }
    if (embedded::isInternalTableName(name))
        raise(Text::ReservedName, {name});
    CatalogueTable table;
    table.name = name;
    table.id = addObject(name, u"U"_s, 0);
    int colid = 0;
    int identities = 0;
    for (size_t i = 0; i < statement.columns.size(); ++i) {
        const ColumnDefinition& definition = statement.columns[i];
        if (table.column(definition.name))
            raise(Text::DuplicateColumn, {definition.name, name});
        CatalogueColumn column;
        static_cast<Column&>(column) = definition;
        column.colid = ++colid;
        column.notNull =
            definition.notNull || definition.identity || (definition.key && definition.key->primary);
        if (definition.identity) {
            if (!integerRange(definition.type.type) && definition.type.type != DataType::Numeric)
                raise(Text::IdentityType, {definition.name});
            if (++identities > 1)
                raise(Text::MultipleIdentity, {name});
        }
        column.defaultSql = defaultSql.value(qsizetype(i));
        table.columns.push_back(column);
    }
    if (table.columns.empty())
        raise(Text::SyntaxNear, {u")"_s});
    // Keys and defaults written in the statement become objects of their own, as the server names them.
    for (size_t i = 0; i < statement.columns.size(); ++i) {
        const ColumnDefinition& definition = statement.columns[i];
        CatalogueColumn& column = table.columns[i];
        if (!column.defaultSql.isEmpty()) {
            const QString defaultName = definition.defaultName.isEmpty()
                                            ? u"DF__%1__%2"_s.arg(name.left(9), definition.name.left(5))
                                            : definition.defaultName;
            column.defaultId = addObject(defaultName, u"D"_s, table.id);
        }
    }
    std::vector<KeyDefinition> keys = statement.keys;
    for (const ColumnDefinition& definition : statement.columns) {
        if (definition.key)
            keys.push_back(*definition.key);
    }
    int primaries = 0;
    for (const KeyDefinition& key : keys) {
        if (key.primary && ++primaries > 1)
            raise(Text::MultiplePrimaryKeys, {name});
    }
    for (const CatalogueColumn& column : table.columns) {
        Statement insert = Statement::prepare(
            m_db, u"INSERT INTO %1 (object_id, colid, name, type, length, prec, scale, not_null, ident_seed, "
                  u"ident_step,"
                  " default_id, default_sql) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(
                      this->table("velka_columns")));
        insert.bind(1, table.id);
        insert.bind(2, column.colid);
        insert.bind(3, column.name);
        insert.bind(4, typeName(column.type.type));
        insert.bind(5, column.type.length < 0 ? QVariant() : QVariant(column.type.length));
        insert.bind(6, column.type.precision < 0 ? QVariant() : QVariant(column.type.precision));
        insert.bind(7, column.type.scale < 0 ? QVariant() : QVariant(column.type.scale));
        insert.bind(8, column.notNull);
        insert.bind(9, column.identity ? QVariant(column.identitySeed) : QVariant());
        insert.bind(10, column.identity ? QVariant(column.identityStep) : QVariant());
        insert.bind(11, column.defaultId ? QVariant(column.defaultId) : QVariant());
        insert.bind(12, column.defaultSql.isEmpty() ? QVariant() : QVariant(column.defaultSql));
        insert.step();
    }
    materialise(table, false);
    for (const KeyDefinition& key : keys)
        addKey(name, key);
}

void Catalogue::addKey(const QString& tableName, const KeyDefinition& key)
{
    std::optional<CatalogueTable> table = this->table(tableName);
    if (!table)
        raise(Text::InvalidObjectName, {tableName});
    for (const QString& columnName : key.columns) {
        const CatalogueColumn* column = table->column(columnName);
        if (!column)
            raise(Text::ColumnNotInTarget, {columnName});
        if (key.primary && !column->notNull)
            raise(Text::NullablePrimaryKey, {table->name});
        if (column->type.type == DataType::Text || column->type.type == DataType::Image)
            raise(Text::InvalidKeyType, {column->name, table->name});
    }
    for (const CatalogueKey& existing : table->keys) {
        if (key.primary && existing.kind == u"PK"_s)
            raise(Text::PrimaryKeyExists, {table->name});
    }
    const QString kind = key.primary ? u"PK"_s : u"UQ"_s;
    QString name = key.name;
    if (name.isEmpty()) {
        // The server's own pattern: PK__table__ followed by a number in hexadecimal.
        Statement next = Statement::prepare(
            m_db, u"SELECT ifnull(max(id), 0) + 1 FROM %1"_s.arg(this->table("velka_objects")));
        next.step();
        name = u"%1__%2__%3"_s.arg(kind, table->name.left(16))
                   .arg(next.column(0).toLongLong() * 2654435761LL % 0x7fffffff, 8, 16, QLatin1Char('0'))
                   .toUpper();
    }
    CatalogueKey entry{addObject(name, kind, table->id), name, kind, key.columns};
    Statement insert = Statement::prepare(
        m_db, u"INSERT INTO %1 (object_id, table_id, name, kind, columns) VALUES (?, ?, ?, ?, ?)"_s.arg(
                  this->table("velka_keys")));
    insert.bind(1, entry.id);
    insert.bind(2, table->id);
    insert.bind(3, entry.name);
    insert.bind(4, entry.kind);
    insert.bind(5, entry.columns.join(u'\t'));
    insert.step();
    createIndex(*table, entry);
}

void Catalogue::createIndex(const CatalogueTable& table, const CatalogueKey& key)
{
    const QStringList parts = keyParts(table, key);
    try {
        m_db->exec(u"CREATE %1INDEX %2.%3 ON %4 (%5)"_s.arg(
            key.kind == u"IX"_s ? QString() : u"UNIQUE "_s, quoteIdentifier(m_schema),
            quoteIdentifier(keyIndexName(table, key)), quoteIdentifier(table.name), parts.join(u", "_s)));
    } catch (const EngineError& e) {
        if (!e.message().startsWith(u"UNIQUE constraint failed"_s))
            throw;
        // The rows already there hold a key twice: the server names the first such key.
        QStringList columns;
        for (const QString& column : key.columns)
            columns.append(quoteIdentifier(column));
        Statement duplicate =
            Statement::prepare(m_db, u"SELECT %1 FROM %2.%3 GROUP BY %4 HAVING count(*) > 1 LIMIT 1"_s.arg(
                                         columns.join(u", "_s), quoteIdentifier(m_schema),
                                         quoteIdentifier(table.name), parts.join(u", "_s)));
        QStringList values;
        if (duplicate.step()) {
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant value = duplicate.column(i);
                values.append(value.isNull() ? u"<NULL>"_s : value.toString());
            }
        }
        raise(Text::DuplicateOnCreateIndex, {u"dbo."_s + table.name, key.name, values.join(u", "_s)});
    }
}

void Catalogue::addIndex(const CreateIndexStmt& statement)
{
    std::optional<CatalogueTable> table = this->table(statement.table.name);
    if (!table)
        raise(Text::CannotFindObject, {statement.table.name});
    for (const CatalogueKey& key : table->keys) {
        if (sameName(key.name, statement.name))
            raise(Text::IndexExists, {table->name, statement.name});
    }
    for (const QString& columnName : statement.columns) {
        const CatalogueColumn* column = table->column(columnName);
        if (!column)
            raise(Text::ColumnNotInTarget, {columnName});
        if (column->type.type == DataType::Text || column->type.type == DataType::Image)
            raise(Text::InvalidKeyType, {column->name, table->name});
    }
    CatalogueKey entry{0, statement.name, statement.unique ? u"UX"_s : u"IX"_s, statement.columns};
    Statement insert = Statement::prepare(
        m_db, u"INSERT INTO %1 (object_id, table_id, name, kind, columns) VALUES (0, ?, ?, ?, ?)"_s.arg(
                  this->table("velka_keys")));
    insert.bind(1, table->id);
    insert.bind(2, entry.name);
    insert.bind(3, entry.kind);
    insert.bind(4, entry.columns.join(u'\t'));
    insert.step();
    createIndex(*table, entry);
}

void Catalogue::addDefault(const QString& tableName, const QString& name, const QString& columnName,
                           const QString& defaultSql)
{
    std::optional<CatalogueTable> table = this->table(tableName);
    if (!table)
        raise(Text::InvalidObjectName, {tableName});
    CatalogueColumn* column = nullptr;
    for (CatalogueColumn& c : table->columns) {
        if (sameName(c.name, columnName))
            column = &c;
    }
    if (!column)
        raise(Text::InvalidColumnName, {columnName});
    if (column->defaultId)
        raise(Text::DefaultBound);
    if (column->identity)
        raise(Text::DefaultOnIdentity, {table->name, column->name});
    column->defaultId = addObject(name, u"D"_s, table->id);
    column->defaultSql = defaultSql;
    Statement update = Statement::prepare(
        m_db, u"UPDATE %1 SET default_id = ?, default_sql = ? WHERE object_id = ? AND colid = ?"_s.arg(
                  this->table("velka_columns")));
    update.bind(1, column->defaultId);
    update.bind(2, defaultSql);
    update.bind(3, table->id);
    update.bind(4, column->colid);
    update.step();
    // SQLite cannot change a column's default in place: the table is made again with its rows.
    materialise(*table, true);
}

void Catalogue::dropTable(const QString& tableName)
{
    std::optional<CatalogueTable> table = this->table(tableName);
    if (!table)
        raise(Text::CannotDropTable, {tableName});
    m_db->exec(u"DROP TABLE %1.%2"_s.arg(quoteIdentifier(m_schema), quoteIdentifier(table->name)));
    for (const char* catalogueTable : {"velka_columns", "velka_keys"}) {
        Statement remove = Statement::prepare(
            m_db, u"DELETE FROM %1 WHERE %2 = ?"_s.arg(
                      this->table(catalogueTable),
                      QLatin1StringView(catalogueTable) == "velka_keys"_L1 ? u"table_id"_s : u"object_id"_s));
        remove.bind(1, table->id);
        remove.step();
    }
    Statement remove = Statement::prepare(
        m_db, u"DELETE FROM %1 WHERE id = ? OR parent_obj = ?"_s.arg(this->table("velka_objects")));
    remove.bind(1, table->id);
    remove.bind(2, table->id);
    remove.step();
}

void Catalogue::materialise(const CatalogueTable& table, bool rebuild)
{
    const QString schema = quoteIdentifier(m_schema);
    const QString quotedTable = quoteIdentifier(table.name);
    const QString old = quoteIdentifier(u"velka_old_%1"_s.arg(table.id));
    if (rebuild)
        m_db->exec(u"ALTER TABLE %1.%2 RENAME TO %3"_s.arg(schema, quotedTable, old));
    QStringList columns;
    QStringList names;
    for (const CatalogueColumn& column : table.columns) {
        columns.append(columnSql(column));
        names.append(quoteIdentifier(column.name));
    }
    m_db->exec(u"CREATE TABLE %1.%2 (%3)"_s.arg(schema, quotedTable, columns.join(u", "_s)));
    if (rebuild) {
        m_db->exec(u"INSERT INTO %1.%2 (rowid, %4) SELECT rowid, %4 FROM %1.%3"_s.arg(
            schema, quotedTable, old, names.join(u", "_s)));
        m_db->exec(u"DROP TABLE %1.%2"_s.arg(schema, old));
        for (const CatalogueKey& key : table.keys)
            createIndex(table, key);
    }
    for (const CatalogueColumn& column : table.columns) {
        if (!column.identity)
            continue;
        const QString where = u"object_id = %1 AND colid = %2"_s.arg(table.id).arg(column.colid);
        m_db->exec(
            u"CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL BEGIN "
            "UPDATE velka_columns SET ident_current = ifnull(ident_current + ident_step, ident_seed) WHERE "
            "%5; "
            "UPDATE %3 SET %4 = (SELECT ident_current FROM velka_columns WHERE %5) WHERE rowid = NEW.rowid; "
            "END"_s.arg(schema, quoteIdentifier(u"velka_identity_%1"_s.arg(table.id)), quotedTable,
                        quoteIdentifier(column.name), where));
    }
}

QString Catalogue::duplicateKey(const CatalogueTable& table, const CatalogueKey& key)
{
    const QString object = u"dbo."_s + table.name;
    if (key.kind == u"PK"_s)
        return texts::format(Text::DuplicatePrimaryKey, {key.name, object});
    if (key.kind == u"UQ"_s)
        return texts::format(Text::DuplicateUniqueKey, {key.name, object});
    return texts::format(Text::DuplicateIndexRow, {object, key.name});
}

QString Catalogue::serverMessage(const QString& sqliteMessage, const QString& databaseName,
                                 const QString& operation) const
{
    static const QString notNull = u"NOT NULL constraint failed: "_s;
    static const QString unique = u"UNIQUE constraint failed: "_s;
    static const QString checkFailed = u"CHECK constraint failed: "_s;
    if (sqliteMessage.startsWith(notNull)) {
        const QString what = sqliteMessage.mid(notNull.size());
        const qsizetype dot = what.lastIndexOf(u'.');
        return texts::format(Text::CannotInsertNull,
                             {what.mid(dot + 1), databaseName + u".dbo."_s + what.left(dot), operation});
    }
    if (sqliteMessage.startsWith(checkFailed)) {
        const QStringList parts = sqliteMessage.mid(checkFailed.size()).split(u':');
        if (parts.value(0) == u"velka_check"_s) {
            const QString kind = parts.value(1);
            const QString type = parts.value(2);
            if (kind == u"truncate"_s)
                return texts::format(Text::Truncated);
            if (kind == u"overflow"_s)
                return type == u"numeric"_s ? texts::format(Text::NumericOverflow)
                                            : texts::format(Text::ArithmeticOverflow, {type});
            if (type == u"datetime"_s)
                return texts::format(Text::DateFromText);
            return texts::format(Text::ConvertType, {type});
        }
    }
    if (sqliteMessage.startsWith(unique + u"index '"_s)) {
        // An index of expressions is named: velka_key_ID or velka_ix_TABLEID_NAME.
        const QString index = sqliteMessage.mid(unique.size() + 7).chopped(1);
        Statement owner = Statement::prepare(
            m_db,
            u"SELECT o.name FROM %1 o JOIN %2 k ON k.table_id = o.id WHERE ('velka_key_' || k.object_id) = ?1"
            " OR ('velka_ix_' || k.table_id || '_' || k.name) = ?1"_s.arg(table("velka_objects"),
                                                                          table("velka_keys")));
        owner.bind(1, index);
        if (owner.step()) {
            if (std::optional<CatalogueTable> found = this->table(owner.column(0).toString())) {
                for (const CatalogueKey& key : found->keys) {
                    if (keyIndexName(*found, key) == index)
                        return duplicateKey(*found, key);
                }
            }
        }
    }
    if (sqliteMessage.startsWith(unique)) {
        // "T.A, T.B": the key is found by its columns.
        QStringList columns;
        QString tableName;
        for (const QString& part : sqliteMessage.mid(unique.size()).split(u", "_s)) {
            const qsizetype dot = part.lastIndexOf(u'.');
            tableName = part.left(dot).trimmed();
            columns.append(asciiLower(part.mid(dot + 1).trimmed()));
        }
        if (std::optional<CatalogueTable> table = this->table(tableName)) {
            for (const CatalogueKey& key : table->keys) {
                QStringList keyColumns;
                for (const QString& column : key.columns)
                    keyColumns.append(asciiLower(column));
                if (keyColumns == columns)
                    return duplicateKey(*table, key);
            }
            return texts::format(Text::DuplicatePrimaryKey,
                                 {u"PK_"_s + table->name, u"dbo."_s + table->name});
        }
    }
    return sqliteMessage;
}

} // namespace engine::tsql
