#include "engine/embedded/tsql/interpreter.h"

#include "engine/embedded/rights.h"
#include "engine/embedded/statementcursor.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/parser.h"
#include "engine/embedded/tsql/procedures.h"
#include "engine/embedded/tsql/sqlbuilder.h"
#include "engine/engineerror.h"
#include "engine/names.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;
using embedded::SqliteDb;
using embedded::Statement;

namespace {

void runToEnd(Statement& statement)
{
    while (statement.step()) {
    }
}

} // namespace

std::unique_ptr<Cursor> Interpreter::run(const QString& batch, const QVariantHash& params)
{
    const std::vector<StatementPtr> statements = parseBatch(batch);
    m_params = &params;
    std::unique_ptr<Cursor> result;
    for (size_t i = 0; i < statements.size(); ++i) {
        result.reset();
        execute(*statements[i], i + 1 == statements.size(), result);
    }
    return result;
}

void Interpreter::requireDatabaseOwner(const QString& action, const ObjectName& table)
{
    if (!table.database.isEmpty() && !sameName(table.database, m_context.databaseName()))
        throw EngineError(u"'%1' cannot be changed from database '%2': use that database first."_s.arg(
            table.displayName(), m_context.databaseName()));
    if (!table.owner.isEmpty() && !sameName(table.owner, u"dbo"_s))
        throw EngineError(
            u"The specified schema name \"%1\" either does not exist or you do not have permission to "
            "use it."_s.arg(table.owner));
    embedded::requireDatabaseOwner(m_context, action);
}

void Interpreter::execute(const StatementNode& statement, bool last, std::unique_ptr<Cursor>& result)
{
    switch (statement.kind) {
    case StatementKind::CreateTable:
    case StatementKind::CreateIndex:
    case StatementKind::AddKey:
    case StatementKind::AddDefault:
    case StatementKind::DropTable:
        // Read afresh after a change of this connection's own, which a rollback may undo again.
        m_context.catalogues().clear();
        break;
    default:
        break;
    }
    switch (statement.kind) {
    case StatementKind::Select:
        return select(static_cast<const SelectStmt&>(statement), last, result);
    case StatementKind::Use:
        return use(static_cast<const UseStmt&>(statement));
    case StatementKind::If:
        return ifElse(static_cast<const IfStmt&>(statement), last, result);
    case StatementKind::Block:
        return block(static_cast<const BlockStmt&>(statement), last, result);
    case StatementKind::CreateDatabase:
        return createDatabase(static_cast<const CreateDatabaseStmt&>(statement));
    case StatementKind::CreateTable:
        return createTable(static_cast<const CreateTableStmt&>(statement));
    case StatementKind::CreateIndex:
        return createIndex(static_cast<const CreateIndexStmt&>(statement));
    case StatementKind::AddKey:
        return addKey(static_cast<const AddKeyStmt&>(statement));
    case StatementKind::AddDefault:
        return addDefault(static_cast<const AddDefaultStmt&>(statement));
    case StatementKind::DropTable:
        return dropTable(static_cast<const DropTableStmt&>(statement));
    case StatementKind::Insert:
        return insert(static_cast<const InsertStmt&>(statement));
    case StatementKind::Update:
        return update(static_cast<const UpdateStmt&>(statement));
    case StatementKind::Delete:
        return remove(static_cast<const DeleteStmt&>(statement));
    case StatementKind::Exec:
        return exec(static_cast<const ExecStmt&>(statement));
    }
}

void Interpreter::runChanging(const SqlBuilder& builder, const QString& sql, const QString& operation)
{
    try {
        Statement prepared = Statement::prepare(m_context.db(), sql);
        builder.bindTo(prepared);
        runToEnd(prepared);
    } catch (const EngineError& e) {
        throw EngineError(
            Catalogue(m_context.db()).serverMessage(e.message(), m_context.databaseName(), operation));
    }
}

void Interpreter::select(const SelectStmt& stmt, bool last, std::unique_ptr<Cursor>& result)
{
    SqlBuilder builder(m_context, *m_params);
    const QString sql = builder.select(stmt.select, nullptr);
    Statement prepared = Statement::prepare(m_context.db(), sql);
    builder.bindTo(prepared);
    if (last) {
        QList<ColumnInfo> columns;
        for (int i = 0; i < prepared.columnCount(); ++i)
            columns.append(ColumnInfo{prepared.columnName(i), false});
        result = std::make_unique<embedded::StatementCursor>(std::move(prepared), columns, false);
    } else {
        runToEnd(prepared);
    }
}

void Interpreter::use(const UseStmt& stmt)
{
    m_context.use(stmt.database);
}

void Interpreter::ifElse(const IfStmt& stmt, bool last, std::unique_ptr<Cursor>& result)
{
    SqlBuilder builder(m_context, *m_params);
    Scope scope;
    Statement test = Statement::prepare(m_context.db(), u"SELECT CASE WHEN %1 THEN 1 ELSE 0 END"_s.arg(
                                                            builder.expression(*stmt.condition, scope)));
    builder.bindTo(test);
    const bool holds = test.step() && test.column(0).toInt() == 1;
    test = Statement();
    if (holds)
        execute(*stmt.then, last, result);
    else if (stmt.otherwise)
        execute(*stmt.otherwise, last, result);
}

void Interpreter::block(const BlockStmt& stmt, bool last, std::unique_ptr<Cursor>& result)
{
    for (size_t i = 0; i < stmt.body.size(); ++i) {
        result.reset();
        execute(*stmt.body[i], last && i + 1 == stmt.body.size(), result);
    }
}

void Interpreter::createDatabase(const CreateDatabaseStmt& stmt)
{
    embedded::requireServerRole(m_context, embedded::RoleDbcreator,
                                u"CREATE DATABASE permission denied in database 'master'."_s);
    const QString owner = m_context.loginName().isEmpty() ? u"sa"_s : m_context.loginName();
    m_context.server().createDatabase(stmt.name, owner);
}

void Interpreter::createTable(const CreateTableStmt& stmt)
{
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    requireDatabaseOwner(u"CREATE TABLE"_s, stmt.table);
    QStringList defaults;
    for (const ColumnDefinition& column : stmt.columns)
        defaults.append(column.defaultValue ? defaultSql(*column.defaultValue, &column.type) : QString());
    db.inSavepoint([&] { catalogue.createTable(stmt, defaults); });
}

void Interpreter::createIndex(const CreateIndexStmt& stmt)
{
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    requireDatabaseOwner(u"CREATE INDEX"_s, stmt.table);
    db.inSavepoint([&] { catalogue.addIndex(stmt); });
}

void Interpreter::addKey(const AddKeyStmt& stmt)
{
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    requireDatabaseOwner(u"ALTER TABLE"_s, stmt.table);
    db.inSavepoint([&] { catalogue.addKey(stmt.table.name, stmt.key); });
}

void Interpreter::addDefault(const AddDefaultStmt& stmt)
{
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    requireDatabaseOwner(u"ALTER TABLE"_s, stmt.table);
    const std::optional<CatalogueTable> table = catalogue.table(stmt.table.name);
    const CatalogueColumn* column = table ? table->column(stmt.column) : nullptr;
    const QString sql = defaultSql(*stmt.value, column ? &column->type : nullptr);
    db.inSavepoint([&] { catalogue.addDefault(stmt.table.name, stmt.name, stmt.column, sql); });
}

void Interpreter::dropTable(const DropTableStmt& stmt)
{
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    requireDatabaseOwner(u"DROP TABLE"_s, stmt.table);
    db.inSavepoint([&] { catalogue.dropTable(stmt.table.name); });
}

void Interpreter::insert(const InsertStmt& stmt)
{
    SqlBuilder builder(m_context, *m_params);
    const Source target = builder.table(stmt.table);
    QStringList columns;
    if (stmt.columns.isEmpty()) {
        for (const CatalogueColumn& column : target.table->columns) {
            if (!column.identity)
                columns.append(column.name);
        }
    } else {
        for (const QString& name : stmt.columns) {
            const CatalogueColumn* column = target.table->column(name);
            if (!column)
                throw EngineError(u"Invalid column name '%1'."_s.arg(name));
            if (column->identity)
                throw EngineError(u"Cannot insert explicit value for identity column in table '%1' when "
                                  "IDENTITY_INSERT is set to OFF."_s.arg(target.table->name));
            columns.append(column->name);
        }
    }
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(quoteIdentifier(column));
    QString sql = u"INSERT INTO %1"_s.arg(target.sql);
    if (stmt.defaultValues) {
        sql += u" DEFAULT VALUES"_s;
    } else if (stmt.select) {
        QList<TypeSpec> types;
        for (const QString& column : columns)
            types.append(target.table->column(column)->type);
        sql += u" (%1) "_s.arg(quoted.join(u", "_s)) + builder.select(*stmt.select, nullptr, &types);
    } else {
        QStringList rows;
        Scope none;
        for (const std::vector<ExprPtr>& row : stmt.rows) {
            if (row.size() != size_t(columns.size()))
                throw EngineError(
                    stmt.columns.isEmpty()
                        ? u"Insert Error: Column name or number of supplied values does not match "
                          "table definition."_s
                        : u"There are fewer columns in the INSERT statement than values specified in "
                          "the VALUES clause. The number of values in the VALUES clause must match "
                          "the number of columns specified in the INSERT statement."_s);
            QStringList values;
            for (size_t i = 0; i < row.size(); ++i)
                values.append(SqlBuilder::stored(target.table->column(columns.at(qsizetype(i)))->type,
                                                 builder.expression(*row[i], none)));
            rows.append(u'(' + values.join(u", "_s) + u')');
        }
        sql += u" (%1) VALUES %2"_s.arg(quoted.join(u", "_s), rows.join(u", "_s));
    }
    runChanging(builder, sql, u"INSERT"_s);
}

void Interpreter::update(const UpdateStmt& stmt)
{
    SqlBuilder builder(m_context, *m_params);
    Scope scope;
    scope.sources.push_back(builder.table(stmt.table));
    const Source& target = scope.sources.front();
    QStringList sets;
    for (const Assignment& assignment : stmt.assignments) {
        const CatalogueColumn* column = target.table->column(assignment.column);
        if (!column)
            throw EngineError(u"Invalid column name '%1'."_s.arg(assignment.column));
        if (column->identity)
            throw EngineError(u"Cannot update identity column '%1'."_s.arg(column->name));
        sets.append(quoteIdentifier(column->name) + u" = "_s +
                    SqlBuilder::stored(column->type, builder.expression(*assignment.value, scope)));
    }
    QString sql = u"UPDATE %1 SET %2"_s.arg(target.sql, sets.join(u", "_s));
    if (stmt.where)
        sql += u" WHERE "_s + builder.expression(*stmt.where, scope);
    runChanging(builder, sql, u"UPDATE"_s);
}

void Interpreter::remove(const DeleteStmt& stmt)
{
    SqlBuilder builder(m_context, *m_params);
    Scope scope;
    scope.sources.push_back(builder.table(stmt.table));
    QString sql = u"DELETE FROM %1"_s.arg(scope.sources.front().sql);
    if (stmt.where)
        sql += u" WHERE "_s + builder.expression(*stmt.where, scope);
    runChanging(builder, sql, u"DELETE"_s);
}

void Interpreter::exec(const ExecStmt& stmt)
{
    SqlBuilder builder(m_context, *m_params);
    QVariantHash named;
    QList<QVariant> positional;
    for (const ExecArgument& argument : stmt.arguments) {
        const QVariant value = builder.constant(*argument.value);
        if (argument.name.isEmpty()) {
            if (!named.isEmpty())
                throw EngineError(
                    u"Must pass parameter number %1 and subsequent parameters as '@name = value'. "
                    "After the form '@name = value' has been used, all subsequent parameters must be "
                    "passed in the form '@name = value'."_s.arg(positional.size() + named.size() + 1));
            positional.append(value);
        } else {
            named.insert(asciiLower(argument.name.mid(1)), value);
        }
    }
    callSystemProcedure(m_context, stmt.procedure, stmt.procedure.displayName(), named, positional);
}

void Interpreter::callProcedure(const QString& name, const QVariantHash& params)
{
    ObjectName object;
    try {
        object = parseObjectName(name.trimmed());
    } catch (const EngineError&) {
        throw EngineError(u"Could not find stored procedure '%1'."_s.arg(name));
    }
    callSystemProcedure(m_context, object, name, params, {});
}

} // namespace engine::tsql
