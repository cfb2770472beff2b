#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace engine::tsql {

// Every error a statement can meet, with the server's number, severity and text. %1, %2 … are the fields a
// message names; they are filled once, in one pass, so a field that itself holds "%1" stays as it was.
// Texts of the engine's own (no server would say them) carry number 50000. One entry a line.
#define VELKA_TSQL_ERRORS(X)                                                                                 \
    X(SyntaxNear, 102, 15, "Incorrect syntax near '%1'.")                                                    \
    X(SyntaxNearAt, 102, 15, "Incorrect syntax near '%1' (line %2, character %3).")                          \
    X(IdentifierTooLong, 103, 15,                                                                            \
      "The identifier that starts with '%1' is too long. Maximum length is 128.")                            \
    X(UnclosedQuotation, 105, 15,                                                                            \
      "Unclosed quotation mark after the character string '%1' (line %2, character %3).")                    \
    X(ColumnPrefixUnknown, 107, 15,                                                                          \
      "The column prefix '%1' does not match with a table name or alias name used in the query.")            \
    X(OrderByNotInUnion, 104, 15,                                                                            \
      "ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "       \
      "EXCEPT "                                                                                              \
      "operator.")                                                                                           \
    X(OrderByPosition, 108, 15,                                                                              \
      "The ORDER BY position number %1 is out of range of the number of items in the select list.")          \
    X(MoreColumnsThanValues, 109, 15,                                                                        \
      "There are more columns in the INSERT statement than values specified in the VALUES clause. The "      \
      "number of values in the VALUES clause must match the number of columns specified in the INSERT "      \
      "statement.")                                                                                          \
    X(FewerColumnsThanValues, 110, 15,                                                                       \
      "There are fewer columns in the INSERT statement than values specified in the VALUES clause. The "     \
      "number of values in the VALUES clause must match the number of columns specified in the INSERT "      \
      "statement.")                                                                                          \
    X(MissingEndComment, 113, 15, "Missing end comment mark '*/'.")                                          \
    X(SubqueryOneColumn, 116, 16,                                                                            \
      "Only one expression can be specified in the select list when the subquery is not introduced with "    \
      "EXISTS.")                                                                                             \
    X(NamedThenPositional, 119, 15,                                                                          \
      "Must pass parameter number %1 and subsequent parameters as '@name = value'. After the form '@name = " \
      "value' has been used, all subsequent parameters must be passed in the form '@name = value'.")         \
    X(SelectFewerThanInsert, 120, 15,                                                                        \
      "The select list for the INSERT statement contains fewer items than the insert list. The number of "   \
      "SELECT values must match the number of INSERT columns.")                                              \
    X(SelectMoreThanInsert, 121, 15,                                                                         \
      "The select list for the INSERT statement contains more items than the insert list. The number of "    \
      "SELECT values must match the number of INSERT columns.")                                              \
    X(TopNegative, 127, 15, "A TOP N value may not be negative.")                                            \
    X(AggregateOfAggregate, 130, 16,                                                                         \
      "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.")        \
    X(SizeTooLarge, 131, 15, "The size (%1) given to the type '%2' exceeds the maximum allowed (8000).")     \
    X(MustDeclareVariable, 137, 15, "Must declare the variable '%1'.")                                       \
    X(AggregateInGroupBy, 144, 15,                                                                           \
      "Cannot use an aggregate or a subquery in an expression used for the group by list of a GROUP BY "     \
      "clause.")                                                                                             \
    X(AggregateInWhere, 147, 15,                                                                             \
      "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a HAVING "    \
      "clause or a select list, and the column being aggregated is an outer reference.")                     \
    X(SyntaxNearKeyword, 156, 15, "Incorrect syntax near the keyword '%1'.")                                 \
    X(OtherDatabasePrefix, 166, 15, "'%1' cannot be changed from database '%2': use that database first.")   \
    X(FunctionArguments, 174, 15, "The %1 function requires %2 argument(s).")                                \
    X(NestedTooDeeply, 191, 15,                                                                              \
      "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller " \
      "queries.")                                                                                            \
    X(ScaleOverPrecision, 192, 16, "The scale must be less than or equal to the precision.")                 \
    X(NotAFunction, 195, 15, "'%1' is not a recognized function name.")                                      \
    X(ParameterNotSupplied, 201, 16, "Procedure '%1' expects parameter '@%2', which was not supplied.")      \
    X(UnionColumnCount, 205, 16,                                                                             \
      "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "       \
      "expressions in their target lists.")                                                                  \
    X(InvalidColumnName, 207, 16, "Invalid column name '%1'.")                                               \
    X(AmbiguousColumn, 209, 16, "Ambiguous column name '%1'.")                                               \
    X(InvalidObjectName, 208, 16, "Invalid object name '%1'.")                                               \
    X(InsertColumnCount, 213, 16,                                                                            \
      "Insert Error: Column name or number of supplied values does not match table definition.")             \
    X(DateFromText, 241, 16, "Conversion failed when converting date and/or time from character string.")    \
    X(DateOutOfRange, 242, 16,                                                                               \
      "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.")    \
    X(ConvertVarchar, 245, 16, "Conversion failed when converting the varchar value '%1' to data type %2.")  \
    X(ImplicitConversion, 257, 16, "Implicit conversion from data type %1 to %2 is not allowed.")            \
    X(AdHocUpdates, 259, 16,                                                                                 \
      "Ad hoc updates to system catalogs are not enabled. The system administrator must reconfigure SQL "    \
      "Server to allow this.")                                                                               \
    X(MustSpecifyTable, 263, 16, "Must specify table to select from.")                                       \
    X(IncompatibleOperands, 402, 16, "The data types %1 and %2 are incompatible in the %3 operator.")        \
    X(CannotInsertNull, 515, 16,                                                                             \
      "Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls. %3 fails.")   \
    X(SubstringLength, 536, 16, "Invalid length parameter passed to the LEFT or SUBSTRING function.")        \
    X(ExplicitIdentity, 544, 16,                                                                             \
      "Cannot insert explicit value for identity column in table '%1' when IDENTITY_INSERT is set to OFF.")  \
    X(CannotFindObject, 1088, 16,                                                                            \
      "Cannot find the object '%1', because it does not exist or you do not have permission.")               \
    X(DiskFull, 1101, 17,                                                                                    \
      "Could not allocate a new page for database '%1' because of insufficient disk space in filegroup "     \
      "'PRIMARY'.")                                                                                          \
    X(DuplicateOnCreateIndex, 1505, 16,                                                                      \
      "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object name "  \
      "'%1' and the index name '%2'. The duplicate key value is (%3).")                                      \
    X(DefaultOnIdentity, 1754, 16,                                                                           \
      "Defaults cannot be created on columns with an IDENTITY attribute. Table '%1', column '%2'.")          \
    X(PrimaryKeyExists, 1779, 16, "Table '%1' already has a primary key defined on it.")                     \
    X(DefaultBound, 1781, 16, "Column already has a DEFAULT bound to it.")                                   \
    X(ColumnNotInTarget, 1911, 16, "Column name '%1' does not exist in the target table or view.")           \
    X(IndexExists, 1913, 16, "There is already an index on table '%1' named '%2'.")                          \
    X(InvalidKeyType, 1919, 16,                                                                              \
      "Column '%1' in table '%2' is of a type that is invalid for use as a key column in an index.")         \
    X(LockTimeout, 1222, 16, "Lock request time out period exceeded.")                                       \
    X(DuplicateIndexRow, 2601, 14, "Cannot insert duplicate key row in object '%1' with unique index '%2'.") \
    X(DuplicatePrimaryKey, 2627, 14,                                                                         \
      "Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in object '%2'.")               \
    X(DuplicateUniqueKey, 2627, 14,                                                                          \
      "Violation of UNIQUE KEY constraint '%1'. Cannot insert duplicate key in object '%2'.")                \
    X(DuplicateColumn, 2705, 16,                                                                             \
      "Column names in each table must be unique. Column name '%1' in table '%2' is specified more than "    \
      "once.")                                                                                               \
    X(ObjectExists, 2714, 16, "There is already an object named '%1' in the database.")                      \
    X(TypeNotFound, 2715, 16, "Column, parameter, or variable #%1: Cannot find data type %2.")               \
    X(MultipleIdentity, 2744, 16,                                                                            \
      "Multiple identity columns specified for table '%1'. Only one identity column per table is allowed.")  \
    X(IdentityType, 2749, 16,                                                                                \
      "Identity column '%1' must be of data type int, bigint, smallint, tinyint, or decimal or numeric "     \
      "with "                                                                                                \
      "a scale of 0, and constrained to be nonnullable.")                                                    \
    X(SchemaNotFound, 2760, 16,                                                                              \
      "The specified schema name \"%1\" either does not exist or you do not have permission to use it.")     \
    X(ProcedureNotFound, 2812, 16, "Could not find stored procedure '%1'.")                                  \
    X(CannotDropTable, 3701, 11,                                                                             \
      "Cannot drop the table '%1', because it does not exist in the system catalog.")                        \
    X(ReadOnlyDatabase, 3906, 16, "Failed to update database \"%1\" because the database is read-only.")     \
    X(NotInGroupBySelect, 8120, 16,                                                                          \
      "Column '%1' is invalid in the select list because it is not contained in either an aggregate "        \
      "function or the GROUP BY clause.")                                                                    \
    X(NotInGroupByHaving, 8121, 16,                                                                          \
      "Column '%1' is invalid in the HAVING clause because it is not contained in either an aggregate "      \
      "function or the GROUP BY clause.")                                                                    \
    X(TooManyParameters, 8003, 16,                                                                           \
      "The incoming request has too many parameters. The server supports a maximum of 2100 parameters. "     \
      "Reduce the number of parameters and resend the request.")                                             \
    X(NotInGroupByOrderBy, 8127, 16,                                                                         \
      "Column '%1' is invalid in the ORDER BY clause because it is not contained in either an aggregate "    \
      "function or the GROUP BY clause.")                                                                    \
    X(UpdateIdentity, 8102, 16, "Cannot update identity column '%1'.")                                       \
    X(MultiplePrimaryKeys, 8110, 16, "Cannot add multiple PRIMARY KEY constraints to table '%1'.")           \
    X(NullablePrimaryKey, 8111, 16,                                                                          \
      "Cannot define PRIMARY KEY constraint on nullable column in table '%1'.")                              \
    X(ConvertType, 8114, 16, "Error converting data type varchar to %1.")                                    \
    X(ArithmeticOverflow, 8115, 16, "Arithmetic overflow error converting expression to data type %1.")      \
    X(NumericOverflow, 8115, 16, "Arithmetic overflow error converting numeric to data type numeric.")       \
    X(DivideByZero, 8134, 16, "Divide by zero error encountered.")                                           \
    X(TooManyArguments, 8144, 16, "Procedure or function %1 has too many arguments specified.")              \
    X(NotAParameter, 8145, 16, "@%1 is not a parameter for procedure %2.")                                   \
    X(Truncated, 8152, 16, "String or binary data would be truncated.")                                      \
    X(ParameterValueMissing, 8178, 16, "No value for parameter '%1'.")                                       \
    X(SubqueryManyValues, 512, 16,                                                                           \
      "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , " \
      ">, >= or when the subquery is used as an expression.")                                                \
    X(InternalError, 8630, 16,                                                                               \
      "Internal Query Processor Error: The query processor encountered an unexpected error during "          \
      "execution.")                                                                                          \
    X(UnknownRole, 15402, 11, "'%1' is not a known fixed role.")                                             \
    X(DateArithmetic, 50000, 16, "Arithmetic on datetime values is not supported.")                          \
    X(DefaultNotConstant, 50000, 16, "The default of a column must be a constant or getdate().")             \
    X(ReservedName, 50000, 16, "The name '%1' is reserved for the engine's own tables.")

enum class Error
{
#define VELKA_TSQL_ERROR_ID(id, number, severity, text) id,
    VELKA_TSQL_ERRORS(VELKA_TSQL_ERROR_ID)
#undef VELKA_TSQL_ERROR_ID
};

struct ErrorEntry
{
    int number;
    int severity;
    const char* text;
};

const ErrorEntry& errorEntry(Error error);

// One field of a message: a text as it is, or a number.
class Field
{
public:
    Field(const QString& text) : m_text(text) {}
    Field(QStringView text) : m_text(text.toString()) {}
    Field(const char* text) : m_text(QString::fromUtf8(text)) {}
    Field(int number) : m_text(QString::number(number)) {}
    Field(qint64 number) : m_text(QString::number(number)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The text of error with its fields filled in.
QString errorText(Error error, std::initializer_list<Field> fields = {});
// Throws EngineError with that text.
[[noreturn]] void raise(Error error, std::initializer_list<Field> fields = {});

// Whether message is one of the table's texts, whatever its fields hold.
bool isServerText(const QString& message);
// What the server says where SQLite, running a statement the engine wrote, said message. databaseName names
// the database in the texts that name one. A text of the table passes as it is; SQLite's wordings the table
// has no counterpart for become the server's internal error when sqliteOwn (the text is SQLite's last error
// as it gave it), and pass unchanged otherwise (another layer made them already).
QString fromSqlite(const QString& message, const QString& databaseName, bool sqliteOwn);

} // namespace engine::tsql
