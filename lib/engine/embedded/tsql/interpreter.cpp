#include "engine/embedded/tsql/interpreter.h"

#include "engine/embedded/rights.h"
#include "engine/embedded/sqlite.h"
#include "engine/embedded/statementcursor.h"
#include "engine/embedded/tsql/analysis.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/parser.h"
#include "engine/embedded/tsql/procedures.h"
#include "engine/embedded/tsql/sqlbuilder.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;
using embedded::SqliteDb;
using embedded::Statement;

EngineError Interpreter::serverError(const EngineError& error) const
{
    const SqliteDb& db = *m_context.db();
    const bool sqliteOwn = error.message() == QString::fromUtf8(sqlite3_errmsg(db.handle()));
    return EngineError(embedded::fromSqlite(error.message(), m_context.databaseName(), sqliteOwn));
}

Statement Interpreter::prepare(const QString& sql) const
{
    try {
        return Statement::prepare(m_context.db(), sql);
    } catch (const EngineError& e) {
        throw serverError(e);
    }
}

bool Interpreter::step(Statement& statement) const
{
    try {
        return statement.step();
    } catch (const EngineError& e) {
        throw serverError(e);
    }
}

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
        raise(Text::OtherDatabasePrefix, {table.displayName(), m_context.databaseName()});
    if (!table.owner.isEmpty() && !sameName(table.owner, u"dbo"_s))
        raise(Text::SchemaNotFound, {table.owner});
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
    Statement prepared = prepare(sql);
    builder.bindTo(prepared);
    try {
        while (prepared.step()) {
        }
    } catch (const EngineError& e) {
        const QString message =
            Catalogue(m_context.db()).serverMessage(e.message(), m_context.databaseName(), operation);
        throw message == e.message() ? serverError(e) : EngineError(message);
    }
}

void Interpreter::select(const SelectStmt& stmt, bool last, std::unique_ptr<Cursor>& result)
{
    Analysis analysis(m_context, *m_params);
    analysis.select(stmt.select);
    SqlBuilder builder(m_context, analysis);
    Statement prepared = prepare(builder.select(stmt.select));
    builder.bindTo(prepared);
    if (last) {
        QList<ColumnInfo> columns;
        for (int i = 0; i < prepared.columnCount(); ++i)
            columns.append(ColumnInfo{prepared.columnName(i), false});
        result = std::make_unique<embedded::StatementCursor>(std::move(prepared), columns, false);
    } else {
        while (step(prepared)) {
        }
    }
}

void Interpreter::use(const UseStmt& stmt)
{
    m_context.use(stmt.database);
}

void Interpreter::ifElse(const IfStmt& stmt, bool last, std::unique_ptr<Cursor>& result)
{
    Analysis analysis(m_context, *m_params);
    analysis.expression(*stmt.condition, analysis.noTable());
    SqlBuilder builder(m_context, analysis);
    Statement test =
        prepare(u"SELECT CASE WHEN %1 THEN 1 ELSE 0 END"_s.arg(builder.expression(*stmt.condition)));
    builder.bindTo(test);
    const bool holds = step(test) && test.column(0).toInt() == 1;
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
    Analysis analysis(m_context, *m_params);
    const Source& target = analysis.target(stmt.table).sources.front();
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
                raise(Text::InvalidColumnName, {name});
            if (column->identity)
                raise(Text::ExplicitIdentity, {target.table->name});
            columns.append(column->name);
        }
    }
    if (stmt.select) {
        analysis.select(*stmt.select);
        const int width = analysis.width(*stmt.select);
        if (width != columns.size())
            raise(stmt.columns.isEmpty()   ? Text::InsertColumnCount
                  : width < columns.size() ? Text::SelectFewerThanInsert
                                           : Text::SelectMoreThanInsert);
    }
    for (const std::vector<ExprPtr>& row : stmt.rows) {
        if (row.size() != size_t(columns.size()))
            raise(stmt.columns.isEmpty()                ? Text::InsertColumnCount
                  : row.size() < size_t(columns.size()) ? Text::MoreColumnsThanValues
                                                        : Text::FewerColumnsThanValues);
        for (const ExprPtr& value : row)
            analysis.expression(*value, analysis.noTable());
    }
    SqlBuilder builder(m_context, analysis);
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
        sql += u" (%1) "_s.arg(quoted.join(u", "_s)) + builder.select(*stmt.select, &types);
    } else {
        QStringList rows;
        for (const std::vector<ExprPtr>& row : stmt.rows) {
            QStringList values;
            for (size_t i = 0; i < row.size(); ++i)
                values.append(SqlBuilder::stored(target.table->column(columns.at(qsizetype(i)))->type,
                                                 builder.expression(*row[i])));
            rows.append(u'(' + values.join(u", "_s) + u')');
        }
        sql += u" (%1) VALUES %2"_s.arg(quoted.join(u", "_s), rows.join(u", "_s));
    }
    runChanging(builder, sql, u"INSERT"_s);
}

void Interpreter::update(const UpdateStmt& stmt)
{
    Analysis analysis(m_context, *m_params);
    const Scope& scope = analysis.target(stmt.table);
    const Source& target = scope.sources.front();
    std::vector<const CatalogueColumn*> columns;
    for (const Assignment& assignment : stmt.assignments) {
        const CatalogueColumn* column = target.table->column(assignment.column);
        if (!column)
            raise(Text::InvalidColumnName, {assignment.column});
        if (column->identity)
            raise(Text::UpdateIdentity, {column->name});
        analysis.expression(*assignment.value, scope);
        columns.push_back(column);
    }
    if (stmt.where)
        analysis.expression(*stmt.where, scope);
    SqlBuilder builder(m_context, analysis);
    QStringList sets;
    for (size_t i = 0; i < columns.size(); ++i)
        sets.append(quoteIdentifier(columns[i]->name) + u" = "_s +
                    SqlBuilder::stored(columns[i]->type, builder.expression(*stmt.assignments[i].value)));
    QString sql = u"UPDATE %1 SET %2"_s.arg(target.sql, sets.join(u", "_s));
    if (stmt.where)
        sql += u" WHERE "_s + builder.expression(*stmt.where);
    runChanging(builder, sql, u"UPDATE"_s);
}

void Interpreter::remove(const DeleteStmt& stmt)
{
    Analysis analysis(m_context, *m_params);
    const Scope& scope = analysis.target(stmt.table);
    if (stmt.where)
        analysis.expression(*stmt.where, scope);
    SqlBuilder builder(m_context, analysis);
    QString sql = u"DELETE FROM %1"_s.arg(scope.sources.front().sql);
    if (stmt.where)
        sql += u" WHERE "_s + builder.expression(*stmt.where);
    runChanging(builder, sql, u"DELETE"_s);
}

void Interpreter::exec(const ExecStmt& stmt)
{
    const Analysis analysis(m_context, *m_params);
    QVariantHash named;
    QList<QVariant> positional;
    for (const ExecArgument& argument : stmt.arguments) {
        const QVariant value = analysis.constant(*argument.value);
        if (argument.name.isEmpty()) {
            if (!named.isEmpty())
                raise(Text::NamedThenPositional, {int(positional.size() + named.size() + 1)});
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
        raise(Text::ProcedureNotFound, {name});
    }
    callSystemProcedure(m_context, object, name, params, {});
}

} // namespace engine::tsql
