#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <span>

namespace engine {

// Every text the engine shows a user, one entry a line: its name, SQL Server's message number, the severity
// and the text. A text of the engine's own, which no server would say (its configuration, its components, its
// files, refusals of its dialect), carries 50000, the number the server gives a message that has none of its
// own. Severity is the server's for the errors a statement can meet; the texts the engine reports outside a
// statement carry 0. %1, %2, … are the fields a message names; texts::format fills them in one pass, so a
// field that itself holds "%1" stays as it was.
// clang-format off
#define VELKA_ENGINE_TEXTS(X) \
    /* Connecting, logins and databases. */ \
    X(ServerNotFound, 17, 0, u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied.") \
    X(LoginFailed, 18456, 0, u"Login failed for user '%1'.") \
    X(CannotOpenRequestedDatabase, 4060, 0, u"Cannot open database \"%1\" requested by the login. The login failed.") \
    X(DatabaseDoesNotExist, 911, 0, u"Database '%1' does not exist. Make sure that the name is entered correctly.") \
    X(DefaultDatabaseDoesNotExist, 15010, 0, u"The database '%1' does not exist. Use sp_helpdb to show available databases.") \
    X(DatabaseExists, 1801, 0, u"Database '%1' already exists. Choose a different database name.") \
    X(NotAValidLogin, 15007, 0, u"'%1' is not a valid login or you do not have permission.") \
    X(LoginNameInvalid, 15006, 0, u"'%1' is not a valid name because it contains invalid characters.") \
    X(LoginExists, 15025, 0, u"The login '%1' already exists.") \
    X(LanguageInvalid, 15033, 0, u"'%1' is not a valid official language name.") \
    X(PermissionDenied, 262, 0, u"%1 permission denied in database '%2'.") \
    X(UseInsideTransaction, 50000, 0, u"USE cannot change the database inside a transaction.") \
    X(ServerNameInvalid, 50000, 0, u"'%1' is not a valid server name.") \
    X(DatabaseNameInvalid, 50000, 0, u"'%1' is not a valid database name.") \
    X(FreshServerNeedsPassword, 50000, 0, u"A fresh server needs a password for its login 'sa'.") \
    X(ServerExists, 50000, 0, u"Server '%1' already exists.") \
    X(ServerMissing, 50000, 0, u"Server '%1' does not exist under \"%2\".") \
    X(CannotCreateServerFolder, 50000, 0, u"Cannot create the server folder \"%1\".") \
    X(CannotCreateMaster, 50000, 0, u"Cannot create the master database in \"%1\".") \
    X(CannotCreateDatabaseFile, 50000, 0, u"Cannot create database file \"%1\".") \
    X(DatabaseFileInTheWay, 50000, 0, u"Database '%1' cannot be created: the file \"%2\" is in the way.") \
    X(CannotCreateDatabase, 50000, 0, u"Database '%1' cannot be created in \"%2\".") \
    X(PasswordHashFailed, 50000, 0, u"The password hash could not be computed.") \
    X(NoStatement, 50000, 0, u"No SQL statement to run.") \
    /* Damaged, unreadable and read-only database files. */ \
    X(DatabaseCannotBeOpened, 945, 0, u"Database '%1' cannot be opened due to inaccessible files or insufficient memory or disk space.") \
    X(FileHeaderInvalid, 5172, 0, u"The header for file '%1' is not a valid database file header. The %2 property is incorrect.") \
    X(PhysicalFileCannotBeOpened, 5120, 0, u"Unable to open the physical file \"%1\". Operating system error %2: \"%3\".") \
    X(ConsistencyError, 824, 0, u"SQL Server detected a logical consistency-based I/O error in file '%1' of database '%2'. The file is damaged: restore the database from a backup.") \
    X(NoMasterData, 50000, 0, u"The file '%1' holds no master data of this server.") \
    X(BeginInReadOnlyDatabase, 3908, 0, u"Could not run BEGIN TRANSACTION in database '%1' because the database is read-only.") \
    /* Transactions and tables of a connection. */ \
    X(TransactionActive, 50000, 0, u"A transaction is already active.") \
    X(NoTransaction, 50000, 0, u"No transaction is active.") \
    X(PackInsideTransaction, 50000, 0, u"A table cannot be packed inside a transaction.") \
    X(RecordGone, 50000, 0, u"The record is no longer in table '%1'.") \
    X(BlobSourceEnded, 50000, 0, u"The BLOB source ended after %1 of %2 bytes.") \
    X(BlobSourceGrew, 50000, 0, u"The BLOB source grew beyond its %1 bytes while it was stored.") \
    /* The components: connections, queries, tables, stored procedures, fields. */ \
    X(AliasUndefined, 50000, 0, u"Alias '%1' is not defined in the database engine configuration.") \
    X(DriverUnsupported, 50000, 0, u"Driver '%1' is not supported; use MSSQL or an alias.") \
    X(ConnectionNotOpen, 50000, 0, u"The connection '%1' is not open.") \
    X(NoConnectionNamed, 50000, 0, u"No connection is named for this query or table.") \
    X(NoConnectionOrAlias, 50000, 0, u"'%1' adında bir bağlantı ya da takma ad (alias) yok.") \
    X(DuplicateConnectionName, 50000, 0, u"Duplicate connection name '%1'.") \
    X(QueryWithoutSql, 50000, 0, u"The query has no SQL statement.") \
    X(QueryWithoutResult, 50000, 0, u"The query returned no result set.") \
    X(QueryClosed, 50000, 0, u"Cannot perform this operation on a closed query.") \
    X(FieldNotFound, 50000, 0, u"Field '%1' not found.") \
    X(ProcedureWithoutName, 50000, 0, u"The stored procedure has no name.") \
    X(ProcedureWithoutConnection, 50000, 0, u"The stored procedure '%1' has no open connection.") \
    X(TableWithoutName, 50000, 0, u"The table has no table name.") \
    X(TableClosed, 50000, 0, u"Cannot perform this operation on a closed table.") \
    X(TableFieldNotFound, 50000, 0, u"%1: Field '%2' not found.") \
    X(TableNotInInsertMode, 50000, 0, u"%1: the table is not in insert mode.") \
    X(NotABlobField, 50000, 0, u"%1: Field '%2' is not a BLOB field.") \
    X(TableConnectionClosed, 50000, 0, u"The connection of table '%1' was closed.") \
    X(NoCurrentRecord, 50000, 0, u"%1: there is no current record.") \
    X(NotAnInteger, 50000, 0, u"'%1' is not a valid integer value for field '%2'.") \
    X(NotADateTime, 50000, 0, u"'%1' is not a valid date and time for field '%2'.") \
    X(FileCannotBeOpened, 50000, 0, u"\"%1\" dosyası açılamıyor. %2") \
    X(FileCannotBeCreated, 50000, 0, u"\"%1\" dosyası oluşturulamıyor. %2") \
    X(FileCannotBeWritten, 50000, 0, u"\"%1\" dosyası yazılamıyor. %2") \
    /* The engine's configuration file. */ \
    X(NoConfigurationFile, 50000, 0, u"Veritabanı motoru kurulu değil: motorun ayar dosyası belirtilmemiş.") \
    X(ConfigurationFileMissing, 50000, 0, u"Veritabanı motoru kurulu değil: motorun ayar dosyası \"%1\" bulunamadı.") \
    X(ConfigurationUnreadable, 50000, 0, u"Veritabanı motorunun ayar dosyası \"%1\" okunamıyor: %2") \
    X(ConfigurationWithoutVersion, 50000, 0, u"Veritabanı motoru kurulu değil: \"%1\" motorun sürümünü (Version) vermiyor.") \
    X(ConfigurationWithoutDataRoot, 50000, 0, u"Veritabanı motorunun ayar dosyası \"%1\" gömülü sunucu için DataRoot vermiyor.") \
    X(ConfigurationCorrupt, 50000, 0, u"Veritabanı motorunun ayar dosyası \"%1\" bozuk (satır %2: %3).") \
    X(ConfigurationBinary, 50000, 0, u"ikili içerik") \
    X(ConfigurationUnclosedSection, 50000, 0, u"']' ile kapanmayan bölüm başlığı") \
    X(ConfigurationNotUtf8, 50000, 0, u"UTF-8 metin değil") \
    X(ConfigurationUnknownSection, 50000, 0, u"bilinmeyen bölüm [%1]") \
    X(ConfigurationKeyValueExpected, 50000, 0, u"ANAHTAR=değer bekleniyor") \
    X(ConfigurationValueOutsideSection, 50000, 0, u"bir bölümün dışında değer") \
    X(ConfigurationNumberRange, 50000, 0, u"%1 %2 ile %3 arasında bir sayı olmalı") \
    X(ConfigurationVersionRange, 50000, 0, u"Version 0 ile 65535 arasında bir sayı olmalı") \
    X(ConfigurationUnknownEngineKey, 50000, 0, u"[Engine] bölümünde bilinmeyen anahtar") \
    X(ConfigurationBackend, 50000, 0, u"Backend embedded ya da odbc olmalı") \
    X(ConfigurationEmptyDriver, 50000, 0, u"Driver boş olamaz") \
    X(ConfigurationPortAndInstance, 50000, 0, u"Port ile Instance birlikte verilemez") \
    X(ConfigurationTdsVersion, 50000, 0, u"TdsVersion 7.4, 7.3, 7.2, 7.1, 7.0 ya da 4.2 olmalı") \
    X(ConfigurationUnknownServerKey, 50000, 0, u"sunucu bölümünde bilinmeyen anahtar") \
    X(ConfigurationParam, 50000, 0, u"Param AD=değer biçiminde olmalı") \
    X(ConfigurationUnknownAliasKey, 50000, 0, u"alias bölümünde bilinmeyen anahtar") \
    X(ConfigurationServerTwice, 50000, 0, u"\"%1\" sunucusu iki kez tanımlı") \
    X(ConfigurationAliasTwice, 50000, 0, u"\"%1\" aliası iki kez tanımlı") \
    X(ConfigurationAliasWithoutDriver, 50000, 0, u"\"%1\" aliasının Driver satırı yok") \
    /* A real SQL Server through ODBC. */ \
    X(NoOdbcSettings, 50000, 0, u"Server '%1' has no ODBC settings in the database engine configuration.") \
    X(ProcedureParameterInvalid, 50000, 0, u"'%1' is not a valid parameter name for procedure '%2'.") \
    X(ParameterWithoutStream, 50000, 0, u"The ODBC driver asked for a parameter that has no data stream.") \
    X(ConnectionValueWithNul, 50000, 0, u"The %1 may not contain a NUL character.") \
    X(ConnectionValueWithBrace, 50000, 0, u"The %1 cannot be passed to the ODBC driver: a value holding '}' may not also hold ';', begin with '{' or begin or end with a blank.") \
    X(FieldOdbcDriver, 50000, 0, u"ODBC driver name") \
    X(FieldServer, 50000, 0, u"server name") \
    X(FieldPort, 50000, 0, u"port") \
    X(FieldDatabase, 50000, 0, u"database name") \
    X(FieldUser, 50000, 0, u"user name") \
    X(FieldPassword, 50000, 0, u"password") \
    X(FieldClientCharset, 50000, 0, u"client character set") \
    X(FieldTdsVersion, 50000, 0, u"TDS version") \
    X(DriverManagerNotLoaded, 50000, 0, u"The ODBC driver manager (%1) could not be loaded: %2") \
    X(DriverManagerFunctionMissing, 50000, 0, u"The ODBC driver manager (%1) has no function %2.") \
    X(InvalidOdbcHandle, 50000, 0, u"%1: invalid ODBC handle.") \
    X(OdbcCallWithoutDiagnostic, 50000, 0, u"%1 failed without a diagnostic message.") \
    X(HandleNotAllocated, 50000, 0, u"The ODBC driver manager could not allocate a handle.") \
    /* Statements: what the server says of a batch it parses and runs. */ \
    X(SyntaxNear, 102, 15, u"Incorrect syntax near '%1'.") \
    X(SyntaxNearAt, 102, 15, u"Incorrect syntax near '%1' (line %2, character %3).") \
    X(IdentifierTooLong, 103, 15, u"The identifier that starts with '%1' is too long. Maximum length is 128.") \
    X(UnclosedQuotation, 105, 15, u"Unclosed quotation mark after the character string '%1' (line %2, character %3).") \
    X(ColumnPrefixUnknown, 107, 15, u"The column prefix '%1' does not match with a table name or alias name used in the query.") \
    X(OrderByNotInUnion, 104, 15, u"ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or EXCEPT operator.") \
    X(OrderByPosition, 108, 15, u"The ORDER BY position number %1 is out of range of the number of items in the select list.") \
    X(MoreColumnsThanValues, 109, 15, u"There are more columns in the INSERT statement than values specified in the VALUES clause. The number of values in the VALUES clause must match the number of columns specified in the INSERT statement.") \
    X(FewerColumnsThanValues, 110, 15, u"There are fewer columns in the INSERT statement than values specified in the VALUES clause. The number of values in the VALUES clause must match the number of columns specified in the INSERT statement.") \
    X(MissingEndComment, 113, 15, u"Missing end comment mark '*/'.") \
    X(SubqueryOneColumn, 116, 16, u"Only one expression can be specified in the select list when the subquery is not introduced with EXISTS.") \
    X(NamedThenPositional, 119, 15, u"Must pass parameter number %1 and subsequent parameters as '@name = value'. After the form '@name = value' has been used, all subsequent parameters must be passed in the form '@name = value'.") \
    X(SelectFewerThanInsert, 120, 15, u"The select list for the INSERT statement contains fewer items than the insert list. The number of SELECT values must match the number of INSERT columns.") \
    X(SelectMoreThanInsert, 121, 15, u"The select list for the INSERT statement contains more items than the insert list. The number of SELECT values must match the number of INSERT columns.") \
    X(TopNegative, 127, 15, u"A TOP N value may not be negative.") \
    X(AggregateOfAggregate, 130, 16, u"Cannot perform an aggregate function on an expression containing an aggregate or a subquery.") \
    X(SizeTooLarge, 131, 15, u"The size (%1) given to the type '%2' exceeds the maximum allowed (8000).") \
    X(MustDeclareVariable, 137, 15, u"Must declare the variable '%1'.") \
    X(AggregateInGroupBy, 144, 15, u"Cannot use an aggregate or a subquery in an expression used for the group by list of a GROUP BY clause.") \
    X(AggregateInWhere, 147, 15, u"An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a HAVING clause or a select list, and the column being aggregated is an outer reference.") \
    X(SyntaxNearKeyword, 156, 15, u"Incorrect syntax near the keyword '%1'.") \
    X(OtherDatabasePrefix, 166, 15, u"'%1' cannot be changed from database '%2': use that database first.") \
    X(FunctionArguments, 174, 15, u"The %1 function requires %2 argument(s).") \
    X(NestedTooDeeply, 191, 15, u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.") \
    X(ScaleOverPrecision, 192, 16, u"The scale must be less than or equal to the precision.") \
    X(NotAFunction, 195, 15, u"'%1' is not a recognized function name.") \
    X(ParameterNotSupplied, 201, 16, u"Procedure '%1' expects parameter '@%2', which was not supplied.") \
    X(UnionColumnCount, 205, 16, u"All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of expressions in their target lists.") \
    X(InvalidColumnName, 207, 16, u"Invalid column name '%1'.") \
    X(AmbiguousColumn, 209, 16, u"Ambiguous column name '%1'.") \
    X(InvalidObjectName, 208, 16, u"Invalid object name '%1'.") \
    X(InsertColumnCount, 213, 16, u"Insert Error: Column name or number of supplied values does not match table definition.") \
    X(DateFromText, 241, 16, u"Conversion failed when converting date and/or time from character string.") \
    X(DateOutOfRange, 242, 16, u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.") \
    X(ConvertVarchar, 245, 16, u"Conversion failed when converting the varchar value '%1' to data type %2.") \
    X(ImplicitConversion, 257, 16, u"Implicit conversion from data type %1 to %2 is not allowed.") \
    X(AdHocUpdates, 259, 16, u"Ad hoc updates to system catalogs are not enabled. The system administrator must reconfigure SQL Server to allow this.") \
    X(MustSpecifyTable, 263, 16, u"Must specify table to select from.") \
    X(IncompatibleOperands, 402, 16, u"The data types %1 and %2 are incompatible in the %3 operator.") \
    X(CannotInsertNull, 515, 16, u"Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls. %3 fails.") \
    X(SubstringLength, 536, 16, u"Invalid length parameter passed to the LEFT or SUBSTRING function.") \
    X(ExplicitIdentity, 544, 16, u"Cannot insert explicit value for identity column in table '%1' when IDENTITY_INSERT is set to OFF.") \
    X(CannotFindObject, 1088, 16, u"Cannot find the object '%1', because it does not exist or you do not have permission.") \
    X(DiskFull, 1101, 17, u"Could not allocate a new page for database '%1' because of insufficient disk space in filegroup 'PRIMARY'.") \
    X(DuplicateOnCreateIndex, 1505, 16, u"The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object name '%1' and the index name '%2'. The duplicate key value is (%3).") \
    X(DefaultOnIdentity, 1754, 16, u"Defaults cannot be created on columns with an IDENTITY attribute. Table '%1', column '%2'.") \
    X(PrimaryKeyExists, 1779, 16, u"Table '%1' already has a primary key defined on it.") \
    X(DefaultBound, 1781, 16, u"Column already has a DEFAULT bound to it.") \
    X(ColumnNotInTarget, 1911, 16, u"Column name '%1' does not exist in the target table or view.") \
    X(IndexExists, 1913, 16, u"There is already an index on table '%1' named '%2'.") \
    X(InvalidKeyType, 1919, 16, u"Column '%1' in table '%2' is of a type that is invalid for use as a key column in an index.") \
    X(LockTimeout, 1222, 16, u"Lock request time out period exceeded.") \
    X(DuplicateIndexRow, 2601, 14, u"Cannot insert duplicate key row in object '%1' with unique index '%2'.") \
    X(DuplicatePrimaryKey, 2627, 14, u"Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in object '%2'.") \
    X(DuplicateUniqueKey, 2627, 14, u"Violation of UNIQUE KEY constraint '%1'. Cannot insert duplicate key in object '%2'.") \
    X(DuplicateColumn, 2705, 16, u"Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.") \
    X(ObjectExists, 2714, 16, u"There is already an object named '%1' in the database.") \
    X(TypeNotFound, 2715, 16, u"Column, parameter, or variable #%1: Cannot find data type %2.") \
    X(MultipleIdentity, 2744, 16, u"Multiple identity columns specified for table '%1'. Only one identity column per table is allowed.") \
    X(IdentityType, 2749, 16, u"Identity column '%1' must be of data type int, bigint, smallint, tinyint, or decimal or numeric with a scale of 0, and constrained to be nonnullable.") \
    X(SchemaNotFound, 2760, 16, u"The specified schema name \"%1\" either does not exist or you do not have permission to use it.") \
    X(ProcedureNotFound, 2812, 16, u"Could not find stored procedure '%1'.") \
    X(CannotDropTable, 3701, 11, u"Cannot drop the table '%1', because it does not exist in the system catalog.") \
    X(ReadOnlyDatabase, 3906, 16, u"Failed to update database \"%1\" because the database is read-only.") \
    X(NotInGroupBySelect, 8120, 16, u"Column '%1' is invalid in the select list because it is not contained in either an aggregate function or the GROUP BY clause.") \
    X(NotInGroupByHaving, 8121, 16, u"Column '%1' is invalid in the HAVING clause because it is not contained in either an aggregate function or the GROUP BY clause.") \
    X(TooManyParameters, 8003, 16, u"The incoming request has too many parameters. The server supports a maximum of 2100 parameters. Reduce the number of parameters and resend the request.") \
    X(NotInGroupByOrderBy, 8127, 16, u"Column '%1' is invalid in the ORDER BY clause because it is not contained in either an aggregate function or the GROUP BY clause.") \
    X(UpdateIdentity, 8102, 16, u"Cannot update identity column '%1'.") \
    X(MultiplePrimaryKeys, 8110, 16, u"Cannot add multiple PRIMARY KEY constraints to table '%1'.") \
    X(NullablePrimaryKey, 8111, 16, u"Cannot define PRIMARY KEY constraint on nullable column in table '%1'.") \
    X(ConvertType, 8114, 16, u"Error converting data type varchar to %1.") \
    X(ArithmeticOverflow, 8115, 16, u"Arithmetic overflow error converting expression to data type %1.") \
    X(NumericOverflow, 8115, 16, u"Arithmetic overflow error converting numeric to data type numeric.") \
    X(DivideByZero, 8134, 16, u"Divide by zero error encountered.") \
    X(TooManyArguments, 8144, 16, u"Procedure or function %1 has too many arguments specified.") \
    X(NotAParameter, 8145, 16, u"@%1 is not a parameter for procedure %2.") \
    X(Truncated, 8152, 16, u"String or binary data would be truncated.") \
    X(ParameterValueMissing, 8178, 16, u"No value for parameter '%1'.") \
    X(SubqueryManyValues, 512, 16, u"Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , >, >= or when the subquery is used as an expression.") \
    X(InternalError, 8630, 16, u"Internal Query Processor Error: The query processor encountered an unexpected error during execution.") \
    X(UnknownRole, 15402, 11, u"'%1' is not a known fixed role.") \
    X(DateArithmetic, 50000, 16, u"Arithmetic on datetime values is not supported.") \
    X(DefaultNotConstant, 50000, 16, u"The default of a column must be a constant or getdate().") \
    X(ReservedName, 50000, 16, u"The name '%1' is reserved for the engine's own tables.")
// clang-format on

enum class Text
{
#define VELKA_ENGINE_TEXT_ID(id, number, severity, text) id,
    VELKA_ENGINE_TEXTS(VELKA_ENGINE_TEXT_ID)
#undef VELKA_ENGINE_TEXT_ID
};

namespace texts {

struct Entry
{
    int number;
    int severity;
    const char16_t* text;
};

const Entry& entry(Text text);
// Every entry of the table, in its order.
std::span<const Entry> entries();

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

// The text with its fields filled in; a field the call does not give is left empty.
QString format(Text text, std::initializer_list<Field> fields = {});

} // namespace texts

} // namespace engine
