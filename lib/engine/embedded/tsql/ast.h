#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace engine::tsql {

// A name of up to four parts, the missing ones empty: [server.][database.][owner.]name.
struct ObjectName
{
    QString database;
    QString owner;
    QString name;
    qsizetype position = 0;
    bool hasServer = false;

    // As the user wrote it, for messages: "dbo.X", "master..sysdatabases".
    QString displayName() const;
};

struct SelectStatement;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind
{
    Null,
    Number,     // text: as written
    String,     // value
    Binary,     // value: the bytes
    Parameter,  // text: the name without ':'
    Variable,   // text: @name
    Column,     // names: its parts, the last the column
    Star,       // the argument of count(*)
    Function,   // text: the name, args
    Unary,      // text: the operator ("-", "+", "~", "NOT"), args[0]
    Binary_,    // text: the operator ("=", "<>", "AND", "LIKE", ...), args[0], args[1]
    IsNull,     // args[0]; negated for IS NOT NULL
    InList,     // args[0] IN (args[1..]); negated for NOT IN
    InSubquery, // args[0] IN (subquery)
    Exists,     // EXISTS (subquery)
    Subquery,   // (subquery) as a value
    Between,    // args[0] BETWEEN args[1] AND args[2]
};

struct Expr
{
    ExprKind kind = ExprKind::Null;
    QString text;
    QVariant value;
    QStringList names;
    std::vector<ExprPtr> args;
    std::shared_ptr<SelectStatement> subquery;
    bool negated = false;
    bool distinct = false; // of an aggregate's argument: count(DISTINCT a)
    qsizetype position = 0;
    int depth = 1; // of the tree of operators under it
};

struct SelectItem
{
    ExprPtr expr;          // null for * or t.*
    QString starQualifier; // t of t.*
    QString alias;
};

struct TableSource
{
    ObjectName name;
    QString alias;
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
};

struct SelectStatement
{
    bool distinct = false;
    std::optional<qint64> top;
    std::vector<SelectItem> items;
    std::optional<TableSource> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
    std::shared_ptr<SelectStatement> unionWith; // the next SELECT of a UNION
    bool unionAll = false;
};

// The server's data types this engine knows; Unknown where no type is known before the statement runs (a
// system view's column, a parameter), Null for the NULL literal.
enum class DataType
{
    Unknown,
    Null,
    VarChar,
    Char,
    Text,
    Image,
    Bit,
    TinyInt,
    SmallInt,
    Int,
    Float,
    DateTime,
    Numeric,
    VarBinary,
};

struct TypeSpec
{
    DataType type = DataType::Unknown;
    int length = -1;
    int precision = -1;
    int scale = -1;
};

struct KeyDefinition
{
    QString name; // empty: the server names it
    bool primary = false;
    QStringList columns;
};

// A column as it is declared: what CREATE TABLE says of it and what the catalogue keeps of it.
struct Column
{
    QString name;
    TypeSpec type;
    bool notNull = false;
    bool identity = false;
    qint64 identitySeed = 1;
    qint64 identityStep = 1;
};

// A column as CREATE TABLE writes it: its default and key as written.
struct ColumnDefinition : Column
{
    ExprPtr defaultValue;
    QString defaultName;
    std::optional<KeyDefinition> key; // PRIMARY KEY or UNIQUE written on the column
};

enum class StatementKind
{
    Select,
    Use,
    If,
    Block,
    CreateDatabase,
    CreateTable,
    CreateIndex,
    AddKey,
    AddDefault,
    Insert,
    Update,
    Delete,
    DropTable,
    Exec,
};

struct StatementNode
{
    explicit StatementNode(StatementKind k) : kind(k) {}
    virtual ~StatementNode() = default;
    StatementKind kind;
    qsizetype position = 0;
};
using StatementPtr = std::unique_ptr<StatementNode>;

struct SelectStmt : StatementNode
{
    SelectStmt() : StatementNode(StatementKind::Select) {}
    SelectStatement select;
};

struct UseStmt : StatementNode
{
    UseStmt() : StatementNode(StatementKind::Use) {}
    QString database;
};

struct IfStmt : StatementNode
{
    IfStmt() : StatementNode(StatementKind::If) {}
    ExprPtr condition;
    StatementPtr then;
    StatementPtr otherwise;
};

struct BlockStmt : StatementNode
{
    BlockStmt() : StatementNode(StatementKind::Block) {}
    std::vector<StatementPtr> body;
};

struct CreateDatabaseStmt : StatementNode
{
    CreateDatabaseStmt() : StatementNode(StatementKind::CreateDatabase) {}
    QString name;
};

struct CreateTableStmt : StatementNode
{
    CreateTableStmt() : StatementNode(StatementKind::CreateTable) {}
    ObjectName table;
    std::vector<ColumnDefinition> columns;
    std::vector<KeyDefinition> keys;
};

struct CreateIndexStmt : StatementNode
{
    CreateIndexStmt() : StatementNode(StatementKind::CreateIndex) {}
    QString name;
    bool unique = false;
    ObjectName table;
    QStringList columns;
};

struct AddKeyStmt : StatementNode
{
    AddKeyStmt() : StatementNode(StatementKind::AddKey) {}
    ObjectName table;
    KeyDefinition key;
};

struct AddDefaultStmt : StatementNode
{
    AddDefaultStmt() : StatementNode(StatementKind::AddDefault) {}
    ObjectName table;
    QString name;
    ExprPtr value;
    QString column;
};

struct InsertStmt : StatementNode
{
    InsertStmt() : StatementNode(StatementKind::Insert) {}
    ObjectName table;
    QStringList columns;
    std::vector<std::vector<ExprPtr>> rows;
    std::shared_ptr<SelectStatement> select;
    bool defaultValues = false;
};

struct Assignment
{
    QString column;
    ExprPtr value;
};

struct UpdateStmt : StatementNode
{
    UpdateStmt() : StatementNode(StatementKind::Update) {}
    ObjectName table;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStmt : StatementNode
{
    DeleteStmt() : StatementNode(StatementKind::Delete) {}
    ObjectName table;
    ExprPtr where;
};

struct DropTableStmt : StatementNode
{
    DropTableStmt() : StatementNode(StatementKind::DropTable) {}
    ObjectName table;
};

struct ExecArgument
{
    QString name; // @name, empty for a positional argument
    ExprPtr value;
};

struct ExecStmt : StatementNode
{
    ExecStmt() : StatementNode(StatementKind::Exec) {}
    ObjectName procedure;
    std::vector<ExecArgument> arguments;
};

} // namespace engine::tsql
