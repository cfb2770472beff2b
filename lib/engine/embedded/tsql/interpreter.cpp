#include "engine/embedded/tsql/interpreter.h"

#include "engine/embedded/statementcursor.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/parser.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;
using embedded::ServerContext;
using embedded::SqliteDb;
using embedded::Statement;

namespace {

// --- system views
// ---------------------------------------------------------------------------------------------

struct SystemView
{
    const char* name;
    bool master; // read from master's data, else from the named database's catalogue
    QStringList columns;
    QString sql; // {schema}: the schema it reads (the language list reads none)
};

const std::vector<SystemView>& systemViews()
{
    static const std::vector<SystemView> views = [] {
        std::vector<SystemView> list;
        list.push_back(
            {"sysdatabases",
             true,
             {u"name"_s, u"dbid"_s, u"sid"_s, u"mode"_s, u"status"_s, u"status2"_s, u"crdate"_s,
              u"reserved"_s, u"category"_s, u"cmptlevel"_s, u"filename"_s, u"version"_s},
             u"SELECT name COLLATE NOCASE AS name, dbid, NULL AS sid, 0 AS mode, 0 AS status, 0 AS status2,"
             " crdate, NULL AS reserved, 0 AS category, 80 AS cmptlevel, filename, 539 AS version FROM"
             " (SELECT 'master' AS name, 1 AS dbid, NULL AS crdate, 'master.db' AS filename UNION ALL"
             " SELECT name, rowid + 4, crdate, file FROM {schema}.velka_databases)"_s});
        list.push_back(
            {"syslogins",
             true,
             {u"name"_s,       u"loginname"_s,    u"dbname"_s,    u"language"_s,      u"createdate"_s,
              u"updatedate"_s, u"password"_s,     u"sysadmin"_s,  u"securityadmin"_s, u"serveradmin"_s,
              u"setupadmin"_s, u"processadmin"_s, u"diskadmin"_s, u"dbcreator"_s,     u"bulkadmin"_s,
              u"isntname"_s,   u"isntgroup"_s,    u"isntuser"_s,  u"hasaccess"_s,     u"denylogin"_s},
             u"SELECT name, name COLLATE NOCASE AS loginname, dbname, language, createdate,"
             " createdate AS updatedate, NULL AS password, (roles & 1) <> 0 AS sysadmin,"
             " (roles & 2) <> 0 AS securityadmin, (roles & 4) <> 0 AS serveradmin,"
             " (roles & 8) <> 0 AS setupadmin, (roles & 16) <> 0 AS processadmin,"
             " (roles & 32) <> 0 AS diskadmin, (roles & 64) <> 0 AS dbcreator,"
             " (roles & 128) <> 0 AS bulkadmin, 0 AS isntname, 0 AS isntgroup, 0 AS isntuser,"
             " 1 AS hasaccess, 0 AS denylogin FROM {schema}.velka_logins"_s});
        QStringList languages;
        for (const embedded::LanguageInfo& language : embedded::serverLanguages())
            languages.append(u"(%1, '%2', '%3')"_s.arg(language.langid)
                                 .arg(QString::fromUtf8(language.name), QString::fromUtf8(language.alias)));
        list.push_back(
            {"syslanguages",
             true,
             {u"langid"_s, u"name"_s, u"alias"_s},
             u"SELECT column1 AS langid, column2 COLLATE NOCASE AS name, column3 COLLATE NOCASE AS alias"
             " FROM (VALUES %1)"_s.arg(languages.join(u", "_s))});
        list.push_back(
            {"sysobjects",
             false,
             {u"name"_s,
              u"id"_s,
              u"xtype"_s,
              u"uid"_s,
              u"info"_s,
              u"status"_s,
              u"base_schema_ver"_s,
              u"replinfo"_s,
              u"parent_obj"_s,
              u"crdate"_s,
              u"ftcatid"_s,
              u"schema_ver"_s,
              u"stats_schema_ver"_s,
              u"type"_s,
              u"userstat"_s,
              u"sysstat"_s,
              u"indexdel"_s,
              u"refdate"_s,
              u"version"_s,
              u"deltrig"_s,
              u"instrig"_s,
              u"updtrig"_s,
              u"seltrig"_s,
              u"category"_s,
              u"cache"_s},
             u"SELECT name, id, xtype, 1 AS uid, 0 AS info, 0 AS status, 0 AS base_schema_ver,"
             " 0 AS replinfo, parent_obj, crdate, 0 AS ftcatid, 0 AS schema_ver, 0 AS stats_schema_ver,"
             " xtype AS type, 0 AS userstat, 0 AS sysstat, 0 AS indexdel, crdate AS refdate, 0 AS version,"
             " 0 AS deltrig, 0 AS instrig, 0 AS updtrig, 0 AS seltrig, 0 AS category, 0 AS cache"
             " FROM {schema}.velka_objects"_s});
        return list;
    }();
    return views;
}

const SystemView* systemView(const QString& name)
{
    for (const SystemView& view : systemViews()) {
        if (sameName(name, QLatin1StringView(view.name)))
            return &view;
    }
    return nullptr;
}

[[noreturn]] void invalidObject(const ObjectName& name)
{
    throw EngineError(u"Invalid object name '%1'."_s.arg(name.displayName()));
}

// --- translation to SQLite
// ------------------------------------------------------------------------------------

struct Source
{
    QString alias;
    QString sql; // what FROM names
    QStringList columns;
    std::optional<CatalogueTable> table;
};

struct Scope
{
    std::vector<Source> sources;
    const Scope* outer = nullptr;
};

class SqlBuilder
{
public:
    SqlBuilder(ServerContext& context, const QVariantHash& params) : m_context(context), m_params(params) {}

    const QList<QVariant>& values() const { return m_values; }

    void bindTo(Statement& statement) const
    {
        for (int i = 0; i < m_values.size(); ++i)
            statement.bind(i + 1, m_values.at(i));
    }

    QString bind(const QVariant& value)
    {
        m_values.append(value);
        return u"?%1"_s.arg(m_values.size());
    }

    // The table a DML statement changes, from the current database's catalogue.
    Source table(const ObjectName& name)
    {
        if (!name.owner.isEmpty() && !sameName(name.owner, u"dbo"_s))
            invalidObject(name);
        if (systemView(name.name))
            throw EngineError(
                u"Ad hoc updates to system catalogs are not enabled. The system administrator must "
                "reconfigure SQL Server to allow this."_s);
        const QString schema = m_context.schemaFor(name.database);
        std::optional<CatalogueTable> table = m_context.catalogues().table(m_context.db(), schema, name.name);
        if (!table)
            invalidObject(name);
        Source source;
        source.alias = table->name;
        source.sql = quoteIdentifier(schema) + u'.' + quoteIdentifier(table->name);
        for (const CatalogueColumn& column : table->columns)
            source.columns.append(column.name);
        source.table = std::move(table);
        return source;
    }

    Source source(const TableSource& from)
    {
        const ObjectName& name = from.name;
        if (!name.owner.isEmpty() && !sameName(name.owner, u"dbo"_s))
            invalidObject(name);
        Source source;
        if (const SystemView* view = systemView(name.name)) {
            const QString schema =
                view->master ? m_context.masterSchema() : m_context.schemaFor(name.database);
            source.alias = from.alias.isEmpty() ? QString::fromLatin1(view->name) : from.alias;
            const QString viewSql = QString(view->sql).replace(u"{schema}"_s, quoteIdentifier(schema));
            source.sql = u"(%1) AS %2"_s.arg(viewSql, quoteIdentifier(source.alias));
            source.columns = view->columns;
            return source;
        }
        source = table(name);
        if (!from.alias.isEmpty()) {
            source.alias = from.alias;
            source.sql += u" AS "_s + quoteIdentifier(from.alias);
        }
        return source;
    }

    // into: the types of the columns an INSERT fills from it, to convert each item to.
    QString select(const SelectStatement& select, const Scope* outer, const QList<TypeSpec>* into = nullptr)
    {
        Scope scope;
        scope.outer = outer;
        if (select.from)
            scope.sources.push_back(source(*select.from));
        QStringList items;
        for (const SelectItem& item : select.items) {
            if (!item.expr) {
                const Source* source = nullptr;
                for (const Source& candidate : scope.sources) {
                    if (item.starQualifier.isEmpty() || sameName(candidate.alias, item.starQualifier))
                        source = &candidate;
                }
                if (!source)
                    throw EngineError(
                        item.starQualifier.isEmpty()
                            ? u"Must specify table to select from."_s
                            : u"The column prefix '%1' does not match with a table name or alias name "
                              "used in the query."_s.arg(item.starQualifier));
                for (const QString& column : source->columns)
                    items.append(converted(readColumn(*source, column), items.size(), into) + u" AS "_s +
                                 quoteIdentifier(column));
                continue;
            }
            QString text;
            QString name = item.alias;
            if (item.expr->kind == ExprKind::Column) {
                const auto [source, column] = resolve(*item.expr, scope);
                text = readColumn(*source, column);
                if (name.isEmpty())
                    name = column;
            } else {
                text = expression(*item.expr, scope);
            }
            // An expression without an alias has no name, as on the server.
            items.append(converted(text, items.size(), into) + u" AS "_s + quoteIdentifier(name));
        }
        QString sql = u"SELECT "_s + (select.distinct ? u"DISTINCT "_s : QString()) + items.join(u", "_s);
        if (!scope.sources.empty())
            sql += u" FROM "_s + scope.sources.front().sql;
        if (select.where)
            sql += u" WHERE "_s + expression(*select.where, scope);
        if (!select.groupBy.empty()) {
            QStringList groups;
            for (const ExprPtr& expr : select.groupBy)
                groups.append(expression(*expr, scope));
            sql += u" GROUP BY "_s + groups.join(u", "_s);
        }
        if (select.having)
            sql += u" HAVING "_s + expression(*select.having, scope);
        if (select.unionWith)
            sql += (select.unionAll ? u" UNION ALL "_s : u" UNION "_s) +
                   this->select(*select.unionWith, outer, into);
        if (!select.orderBy.empty()) {
            QStringList order;
            for (const OrderItem& item : select.orderBy)
                order.append(expression(*item.expr, scope) + (item.descending ? u" DESC"_s : QString()));
            sql += u" ORDER BY "_s + order.join(u", "_s);
        }
        if (select.top)
            sql += u" LIMIT %1"_s.arg(*select.top);
        return sql;
    }

    QString expression(const Expr& expr, const Scope& scope)
    {
        switch (expr.kind) {
        case ExprKind::Null:
            return u"NULL"_s;
        case ExprKind::Number:
            return expr.text;
        case ExprKind::String:
        case ExprKind::Binary:
            return bind(expr.value);
        case ExprKind::Parameter:
            return bind(parameter(expr.text));
        case ExprKind::Variable:
            throw EngineError(u"Must declare the variable '%1'."_s.arg(expr.text));
        case ExprKind::Column: {
            const auto [source, column] = resolve(expr, scope);
            return quoteIdentifier(source->alias) + u'.' + quoteIdentifier(column);
        }
        case ExprKind::Star:
            return u"*"_s;
        case ExprKind::Function:
            return function(expr, scope);
        case ExprKind::Unary: {
            const QString operand = expression(*expr.args.at(0), scope);
            return expr.text == u"NOT"_s ? u"(NOT %1)"_s.arg(operand) : u"(%1%2)"_s.arg(expr.text, operand);
        }
        case ExprKind::Binary_: {
            QString op = expr.text;
            if (const char* function = arithmeticFunction(op)) {
                // The server's rules depend on the operands' types: + joins two strings, converts a string
                // meeting a number, and int results are checked for overflow; division by zero fails.
                if (isDateTime(*expr.args.at(0), scope) || isDateTime(*expr.args.at(1), scope))
                    throw EngineError(u"Arithmetic on datetime values is not supported."_s);
                return u"%1(%2, %3)"_s.arg(QLatin1StringView(function), expression(*expr.args.at(0), scope),
                                           expression(*expr.args.at(1), scope));
            }
            QString left = expression(*expr.args.at(0), scope);
            QString right = expression(*expr.args.at(1), scope);
            if (isComparison(op)) {
                // A datetime compared with text compares as a date: the text is converted first.
                const bool leftDate = isDateTime(*expr.args.at(0), scope);
                const bool rightDate = isDateTime(*expr.args.at(1), scope);
                if (leftDate && !rightDate)
                    right = asDateTime(right);
                else if (rightDate && !leftDate)
                    left = asDateTime(left);
            }
            if (op == u"!="_s)
                op = u"<>"_s;
            else if (op == u"!<"_s)
                op = u">="_s;
            else if (op == u"!>"_s)
                op = u"<="_s;
            return u"(%1 %2 %3)"_s.arg(left, op, right);
        }
        case ExprKind::IsNull:
            return u"(%1 IS %2NULL)"_s.arg(expression(*expr.args.at(0), scope),
                                           expr.negated ? u"NOT "_s : QString());
        case ExprKind::InList: {
            const QString left = expression(*expr.args.at(0), scope);
            const bool dates = isDateTime(*expr.args.at(0), scope);
            QStringList list;
            for (size_t i = 1; i < expr.args.size(); ++i) {
                const QString item = expression(*expr.args[i], scope);
                list.append(dates && !isDateTime(*expr.args[i], scope) ? asDateTime(item) : item);
            }
            return u"(%1 %2IN (%3))"_s.arg(left, expr.negated ? u"NOT "_s : QString(), list.join(u", "_s));
        }
        case ExprKind::InSubquery: {
            const QString left = expression(*expr.args.at(0), scope);
            return u"(%1 %2IN (%3))"_s.arg(left, expr.negated ? u"NOT "_s : QString(),
                                           select(*expr.subquery, &scope));
        }
        case ExprKind::Exists:
            return u"(EXISTS (%1))"_s.arg(select(*expr.subquery, &scope));
        case ExprKind::Subquery:
            return u"(%1)"_s.arg(select(*expr.subquery, &scope));
        case ExprKind::Between: {
            const QString value = expression(*expr.args.at(0), scope);
            QString low = expression(*expr.args.at(1), scope);
            QString high = expression(*expr.args.at(2), scope);
            if (isDateTime(*expr.args.at(0), scope)) {
                if (!isDateTime(*expr.args.at(1), scope))
                    low = asDateTime(low);
                if (!isDateTime(*expr.args.at(2), scope))
                    high = asDateTime(high);
            }
            return u"(%1 %2BETWEEN %3 AND %4)"_s.arg(value, expr.negated ? u"NOT "_s : QString(), low, high);
        }
        }
        return u"NULL"_s;
    }

    // A value known before the statement runs: a literal or a parameter.
    QVariant constant(const Expr& expr)
    {
        switch (expr.kind) {
        case ExprKind::String:
        case ExprKind::Binary:
            return expr.value;
        case ExprKind::Parameter:
            return parameter(expr.text);
        case ExprKind::Null:
            return {};
        case ExprKind::Number:
            return expr.text.contains(u'.') || expr.text.contains(u'e', Qt::CaseInsensitive)
                       ? QVariant(expr.text.toDouble())
                       : QVariant(expr.text.toLongLong());
        default:
            throw EngineError(u"Incorrect syntax near '%1'."_s.arg(expr.text.isEmpty() ? u"("_s : expr.text));
        }
    }

    QVariant parameter(const QString& name) const
    {
        const auto it = m_params.constFind(asciiLower(name));
        if (it == m_params.constEnd())
            throw EngineError(u"No value for parameter '%1'."_s.arg(name));
        return it.value();
    }

    static QString converted(const QString& sql, qsizetype index, const QList<TypeSpec>* into)
    {
        return into && index < into->size() ? stored(into->at(index), sql) : sql;
    }

    // Whether expr is of type datetime: a datetime column, getdate(), or a function passing one on.
    bool isDateTime(const Expr& expr, const Scope& scope)
    {
        switch (expr.kind) {
        case ExprKind::Column: {
            const auto [source, column] = resolve(expr, scope);
            if (!source->table)
                return false;
            const CatalogueColumn* info = source->table->column(column);
            return info && info->type.name == u"datetime"_s;
        }
        case ExprKind::Function:
            if (expr.text == u"getdate"_s)
                return true;
            if (expr.text == u"max"_s || expr.text == u"min"_s || expr.text == u"isnull"_s ||
                expr.text == u"coalesce"_s)
                return !expr.args.empty() && isDateTime(*expr.args.front(), scope);
            return false;
        case ExprKind::Parameter:
            return parameter(expr.text).typeId() == QMetaType::QDateTime;
        default:
            return false;
        }
    }

    static QString asDateTime(const QString& sql) { return u"velka_datetime(%1)"_s.arg(sql); }

    // What a value stored into a column of that type is converted with, as the server converts it.
    static QString stored(const TypeSpec& type, const QString& sql)
    {
        if (type.name == u"datetime"_s)
            return asDateTime(sql);
        if (integerRange(type.name))
            return u"velka_int(%1, '%2')"_s.arg(sql, type.name);
        return sql;
    }

private:
    static const char* arithmeticFunction(const QString& op)
    {
        if (op == u"+"_s)
            return "velka_add";
        if (op == u"-"_s)
            return "velka_sub";
        if (op == u"*"_s)
            return "velka_mul";
        if (op == u"/"_s)
            return "velka_div";
        if (op == u"%"_s)
            return "velka_mod";
        return nullptr;
    }

    static bool isComparison(const QString& op)
    {
        static const QStringList comparisons{u"="_s,  u"<>"_s, u"!="_s, u"<"_s, u">"_s,
                                             u"<="_s, u">="_s, u"!<"_s, u"!>"_s};
        return comparisons.contains(op);
    }

    std::pair<const Source*, QString> resolve(const Expr& expr, const Scope& scope)
    {
        const QString column = expr.names.last();
        const QString qualifier = expr.names.size() > 1 ? expr.names.at(expr.names.size() - 2) : QString();
        for (const Scope* s = &scope; s; s = s->outer) {
            for (const Source& source : s->sources) {
                if (!qualifier.isEmpty() && !sameName(qualifier, source.alias))
                    continue;
                for (const QString& candidate : source.columns) {
                    if (sameName(candidate, column))
                        return {&source, candidate};
                }
            }
        }
        if (!qualifier.isEmpty()) {
            bool known = false;
            for (const Scope* s = &scope; s; s = s->outer) {
                for (const Source& source : s->sources)
                    known = known || sameName(qualifier, source.alias);
            }
            if (!known)
                throw EngineError(
                    u"The column prefix '%1' does not match with a table name or alias name used in the "
                    "query."_s.arg(qualifier));
        }
        throw EngineError(u"Invalid column name '%1'."_s.arg(column));
    }

    QString readColumn(const Source& source, const QString& column)
    {
        const QString quoted = quoteIdentifier(source.alias) + u'.' + quoteIdentifier(column);
        if (source.table) {
            if (const CatalogueColumn* info = source.table->column(column))
                return readExpression(*info, quoted);
        }
        return quoted;
    }

    QString function(const Expr& expr, const Scope& scope)
    {
        const QString& name = expr.text;
        auto args = [&] {
            QStringList list;
            for (const ExprPtr& arg : expr.args)
                list.append(expression(*arg, scope));
            return list;
        };
        auto needArgs = [&](int count) {
            if (int(expr.args.size()) != count)
                throw EngineError(u"The %1 function requires %2 argument(s)."_s.arg(name).arg(count));
        };
        if (name == u"object_id"_s) {
            needArgs(1);
            const ObjectName object = parseObjectName(constant(*expr.args.at(0)).toString());
            QString schema;
            try {
                schema = m_context.schemaFor(object.database);
            } catch (const EngineError&) {
                return u"NULL"_s; // no such database: no such object
            }
            if (!object.owner.isEmpty() && !sameName(object.owner, u"dbo"_s))
                return u"NULL"_s;
            return u"(SELECT id FROM %1.velka_objects WHERE name = %2)"_s.arg(quoteIdentifier(schema),
                                                                              bind(object.name));
        }
        if (name == u"objectproperty"_s) {
            needArgs(2);
            const QString id = expression(*expr.args.at(0), scope);
            const QString property = asciiLower(constant(*expr.args.at(1)).toString());
            static const QList<std::pair<QString, QString>> kinds{
                {u"isusertable"_s, u"U"_s},   {u"istable"_s, u"U"_s},       {u"isprimarykey"_s, u"PK"_s},
                {u"isuniquecnst"_s, u"UQ"_s}, {u"isdefaultcnst"_s, u"D"_s}, {u"isview"_s, u"V"_s},
                {u"isprocedure"_s, u"P"_s},
            };
            for (const auto& [known, xtype] : kinds) {
                if (property == known)
                    return u"(SELECT xtype = '%1' FROM main.velka_objects WHERE id = %2)"_s.arg(xtype, id);
            }
            return u"NULL"_s;
        }
        if (name == u"getdate"_s) {
            needArgs(0);
            return asDateTime(u"strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"_s);
        }
        if (name == u"db_name"_s && expr.args.empty())
            return bind(m_context.databaseName());
        if ((name == u"suser_sname"_s || name == u"suser_name"_s) && expr.args.empty())
            return bind(m_context.loginName());
        struct Mapping
        {
            const char* tsql;
            const char* sqlite;
            int minArgs;
            int maxArgs;
        };
        static const Mapping mappings[] = {
            {"count", "count", 1, 1},
            {"max", "max", 1, 1},
            {"min", "min", 1, 1},
            {"sum", "sum", 1, 1},
            {"avg", "avg", 1, 1},
            {"upper", "upper", 1, 1},
            {"lower", "lower", 1, 1},
            {"ltrim", "ltrim", 1, 1},
            {"rtrim", "rtrim", 1, 1},
            {"isnull", "ifnull", 2, 2},
            {"coalesce", "coalesce", 2, 64},
            {"abs", "abs", 1, 1},
            {"round", "round", 2, 2},
            {"replace", "replace", 3, 3},
            {"substring", "substr", 3, 3},
            {"datalength", "length", 1, 1},
        };
        for (const Mapping& mapping : mappings) {
            if (name != QLatin1StringView(mapping.tsql))
                continue;
            if (int(expr.args.size()) < mapping.minArgs || int(expr.args.size()) > mapping.maxArgs)
                throw EngineError(
                    u"The %1 function requires %2 argument(s)."_s.arg(name).arg(mapping.minArgs));
            if (expr.args.at(0)->kind == ExprKind::Star && name != u"count"_s)
                throw EngineError(u"Incorrect syntax near '*'."_s);
            QString distinct;
            if (expr.distinct) {
                static const QStringList aggregates{u"count"_s, u"max"_s, u"min"_s, u"sum"_s, u"avg"_s};
                if (!aggregates.contains(name))
                    throw EngineError(u"Incorrect syntax near the keyword 'DISTINCT'."_s);
                distinct = u"DISTINCT "_s;
            }
            return u"%1(%2%3)"_s.arg(QLatin1StringView(mapping.sqlite), distinct, args().join(u", "_s));
        }
        if (expr.distinct)
            throw EngineError(u"Incorrect syntax near the keyword 'DISTINCT'."_s);
        if (name == u"len"_s) {
            needArgs(1);
            return u"length(rtrim(%1))"_s.arg(args().join(QString()));
        }
        throw EngineError(u"'%1' is not a recognized function name."_s.arg(name));
    }

    ServerContext& m_context;
    const QVariantHash& m_params;
    QList<QVariant> m_values;
};

QString quotedText(QString text)
{
    text.replace(u'\'', u"''"_s);
    return u'\'' + text + u'\'';
}

// A default as SQLite keeps it: a constant or the current date and time. A datetime column's constant is
// kept in the stored form.
QString defaultSql(const Expr& expr, const TypeSpec* type = nullptr)
{
    if (type && type->name == u"datetime"_s &&
        (expr.kind == ExprKind::String || expr.kind == ExprKind::Number))
        return quotedText(toDateTime(expr.kind == ExprKind::String ? expr.value
                                     : expr.text.contains(u'.')    ? QVariant(expr.text.toDouble())
                                                                   : QVariant(expr.text.toLongLong()))
                              .toString());
    switch (expr.kind) {
    case ExprKind::Null:
        return u"NULL"_s;
    case ExprKind::Number:
        return expr.text;
    case ExprKind::String:
        return quotedText(expr.value.toString());
    case ExprKind::Unary:
        if (expr.text == u"-"_s || expr.text == u"+"_s)
            return expr.text + defaultSql(*expr.args.at(0));
        break;
    case ExprKind::Function:
        if (expr.text == u"getdate"_s && expr.args.empty())
            return u"strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"_s;
        break;
    default:
        break;
    }
    throw EngineError(u"The default of a column must be a constant or getdate()."_s);
}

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
    if (!m_context.ownsCurrentDatabase())
        throw EngineError(u"%1 permission denied in database '%2'."_s.arg(action, m_context.databaseName()));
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
    SqliteDb& db = *m_context.db();
    Catalogue catalogue(m_context.db());
    SqlBuilder builder(m_context, *m_params);
    // SQLite's wording of a broken constraint becomes the server's.
    auto runChanging = [&](const QString& sql, const QString& operation) {
        try {
            Statement prepared = Statement::prepare(m_context.db(), sql);
            builder.bindTo(prepared);
            runToEnd(prepared);
        } catch (const EngineError& e) {
            throw EngineError(catalogue.serverMessage(e.message(), m_context.databaseName(), operation));
        }
    };
    switch (statement.kind) {
    case StatementKind::Select: {
        const QString sql = builder.select(static_cast<const SelectStmt&>(statement).select, nullptr);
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
        return;
    }
    case StatementKind::Use:
        m_context.use(static_cast<const UseStmt&>(statement).database);
        return;
    case StatementKind::If: {
        const auto& stmt = static_cast<const IfStmt&>(statement);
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
        return;
    }
    case StatementKind::Block: {
        const auto& block = static_cast<const BlockStmt&>(statement);
        for (size_t i = 0; i < block.body.size(); ++i) {
            result.reset();
            execute(*block.body[i], last && i + 1 == block.body.size(), result);
        }
        return;
    }
    case StatementKind::CreateDatabase: {
        const auto& stmt = static_cast<const CreateDatabaseStmt&>(statement);
        if (!m_context.hasRole(embedded::RoleDbcreator))
            throw EngineError(u"CREATE DATABASE permission denied in database 'master'."_s);
        const QString owner = m_context.loginName().isEmpty() ? u"sa"_s : m_context.loginName();
        m_context.server().createDatabase(stmt.name, owner);
        return;
    }
    case StatementKind::CreateTable: {
        const auto& stmt = static_cast<const CreateTableStmt&>(statement);
        requireDatabaseOwner(u"CREATE TABLE"_s, stmt.table);
        QStringList defaults;
        for (const ColumnDefinition& column : stmt.columns)
            defaults.append(column.defaultValue ? defaultSql(*column.defaultValue, &column.type) : QString());
        db.inSavepoint([&] { catalogue.createTable(stmt, defaults); });
        return;
    }
    case StatementKind::CreateIndex: {
        const auto& stmt = static_cast<const CreateIndexStmt&>(statement);
        requireDatabaseOwner(u"CREATE INDEX"_s, stmt.table);
        db.inSavepoint([&] { catalogue.addIndex(stmt); });
        return;
    }
    case StatementKind::AddKey: {
        const auto& stmt = static_cast<const AddKeyStmt&>(statement);
        requireDatabaseOwner(u"ALTER TABLE"_s, stmt.table);
        db.inSavepoint([&] { catalogue.addKey(stmt.table.name, stmt.key); });
        return;
    }
    case StatementKind::AddDefault: {
        const auto& stmt = static_cast<const AddDefaultStmt&>(statement);
        requireDatabaseOwner(u"ALTER TABLE"_s, stmt.table);
        const std::optional<CatalogueTable> table = catalogue.table(stmt.table.name);
        const CatalogueColumn* column = table ? table->column(stmt.column) : nullptr;
        const QString sql = defaultSql(*stmt.value, column ? &column->type : nullptr);
        db.inSavepoint([&] { catalogue.addDefault(stmt.table.name, stmt.name, stmt.column, sql); });
        return;
    }
    case StatementKind::DropTable: {
        const auto& stmt = static_cast<const DropTableStmt&>(statement);
        requireDatabaseOwner(u"DROP TABLE"_s, stmt.table);
        db.inSavepoint([&] { catalogue.dropTable(stmt.table.name); });
        return;
    }
    case StatementKind::Insert: {
        const auto& stmt = static_cast<const InsertStmt&>(statement);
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
        runChanging(sql, u"INSERT"_s);
        return;
    }
    case StatementKind::Update: {
        const auto& stmt = static_cast<const UpdateStmt&>(statement);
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
        runChanging(sql, u"UPDATE"_s);
        return;
    }
    case StatementKind::Delete: {
        const auto& stmt = static_cast<const DeleteStmt&>(statement);
        Scope scope;
        scope.sources.push_back(builder.table(stmt.table));
        QString sql = u"DELETE FROM %1"_s.arg(scope.sources.front().sql);
        if (stmt.where)
            sql += u" WHERE "_s + builder.expression(*stmt.where, scope);
        runChanging(sql, u"DELETE"_s);
        return;
    }
    case StatementKind::Exec: {
        const auto& stmt = static_cast<const ExecStmt&>(statement);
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
        callProcedure(stmt.procedure, stmt.procedure.displayName(), named, positional);
        return;
    }
    }
}

void Interpreter::callProcedure(const QString& name, const QVariantHash& params)
{
    ObjectName object;
    try {
        object = parseObjectName(name.trimmed());
    } catch (const EngineError&) {
        throw EngineError(u"Could not find stored procedure '%1'."_s.arg(name));
    }
    callProcedure(object, name, params, {});
}

void Interpreter::callProcedure(const ObjectName& name, const QString& displayName, QVariantHash arguments,
                                const QList<QVariant>& positional)
{
    struct Procedure
    {
        const char* name;
        QStringList parameters; // in order, without '@'
        int required;
    };
    static const Procedure procedures[] = {
        {"sp_addlogin",
         {u"loginame"_s, u"passwd"_s, u"defdb"_s, u"deflanguage"_s, u"sid"_s, u"encryptopt"_s},
         1},
        {"sp_defaultlanguage", {u"loginame"_s, u"language"_s}, 1},
        {"sp_addsrvrolemember", {u"loginame"_s, u"rolename"_s}, 2},
    };
    const Procedure* procedure = nullptr;
    const bool inMaster = name.database.isEmpty() || sameName(name.database, u"master"_s);
    const bool ownerOk = name.owner.isEmpty() || sameName(name.owner, u"dbo"_s);
    for (const Procedure& candidate : procedures) {
        if (inMaster && ownerOk && !name.hasServer && sameName(name.name, QLatin1StringView(candidate.name)))
            procedure = &candidate;
    }
    if (!procedure)
        throw EngineError(u"Could not find stored procedure '%1'."_s.arg(displayName));
    const QString procName = QString::fromLatin1(procedure->name);
    if (positional.size() > procedure->parameters.size())
        throw EngineError(u"Procedure or function %1 has too many arguments specified."_s.arg(procName));
    for (int i = 0; i < positional.size(); ++i)
        arguments.insert(procedure->parameters.at(i), positional.at(i));
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
        if (!procedure->parameters.contains(it.key()))
            throw EngineError(u"@%1 is not a parameter for procedure %2."_s.arg(it.key(), procName));
    }
    for (int i = 0; i < procedure->required; ++i) {
        const QString& parameter = procedure->parameters.at(i);
        if (!arguments.contains(parameter))
            throw EngineError(u"Procedure '%1' expects parameter '@%2', which was not supplied."_s.arg(
                procName, parameter));
    }
    auto text = [&](const QString& parameter, const QString& fallback) {
        const QVariant value = arguments.value(parameter);
        return value.isNull() ? fallback : value.toString();
    };
    const embedded::EmbeddedServer& server = m_context.server();
    const QString login = text(u"loginame"_s, QString());
    const QString denied = u"User does not have permission to perform this action."_s;
    if (procName == u"sp_addlogin"_s) {
        if (!m_context.hasRole(embedded::RoleSecurityadmin))
            throw EngineError(denied);
        server.addLogin(login, text(u"passwd"_s, QString()), text(u"defdb"_s, u"master"_s),
                        text(u"deflanguage"_s, u"us_english"_s));
    } else if (procName == u"sp_defaultlanguage"_s) {
        if (!m_context.hasRole(embedded::RoleSecurityadmin))
            throw EngineError(denied);
        server.setDefaultLanguage(login, text(u"language"_s, u"us_english"_s));
    } else {
        const QString roleName = text(u"rolename"_s, QString());
        const quint32 role = embedded::serverRoleByName(roleName);
        if (!role)
            throw EngineError(u"'%1' is not a known fixed role."_s.arg(roleName));
        if (!m_context.hasRole(role))
            throw EngineError(denied);
        server.addRoleMember(login, role);
    }
}

} // namespace engine::tsql
