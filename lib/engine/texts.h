#pragma once

#include <QString>

namespace engine::texts {

// Every text the engine outside its T-SQL front end shows a user, one entry a line: SQL Server's message
// number and its text, or 0 for a text of the engine's own (its configuration, its components, its files).
// %1, %2, … are filled in one pass by format(), so a value holding "%1" is shown as it is.
struct Text
{
    int number;
    const char16_t* text;
};

// The value put in for a number.
inline QString argument(const QString& text)
{
    return text;
}
inline QString argument(qint64 number)
{
    return QString::number(number);
}
inline QString argument(int number)
{
    return QString::number(number);
}

template <typename... Args> QString format(const Text& entry, const Args&... args)
{
    const QString text = QString::fromUtf16(entry.text);
    if constexpr (sizeof...(Args) == 0)
        return text;
    else
        return text.arg(argument(args)...);
}

// clang-format off
// Connecting, logins and databases.
inline constexpr Text serverNotFound{17, u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."};
inline constexpr Text loginFailed{18456, u"Login failed for user '%1'."};
inline constexpr Text cannotOpenRequestedDatabase{4060, u"Cannot open database \"%1\" requested by the login. The login failed."};
inline constexpr Text databaseDoesNotExist{911, u"Database '%1' does not exist. Make sure that the name is entered correctly."};
inline constexpr Text defaultDatabaseDoesNotExist{15010, u"The database '%1' does not exist. Use sp_helpdb to show available databases."};
inline constexpr Text databaseExists{1801, u"Database '%1' already exists. Choose a different database name."};
inline constexpr Text notAValidLogin{15007, u"'%1' is not a valid login or you do not have permission."};
inline constexpr Text loginNameInvalid{15006, u"'%1' is not a valid name because it contains invalid characters."};
inline constexpr Text loginExists{15025, u"The login '%1' already exists."};
inline constexpr Text languageInvalid{15033, u"'%1' is not a valid official language name."};
inline constexpr Text invalidObjectName{208, u"Invalid object name '%1'."};
inline constexpr Text permissionDenied{262, u"%1 permission denied in database '%2'."};
inline constexpr Text lockTimeout{1222, u"Lock request time out period exceeded."};
inline constexpr Text useInsideTransaction{0, u"USE cannot change the database inside a transaction."};
inline constexpr Text serverNameInvalid{0, u"'%1' is not a valid server name."};
inline constexpr Text databaseNameInvalid{0, u"'%1' is not a valid database name."};
inline constexpr Text freshServerNeedsPassword{0, u"A fresh server needs a password for its login 'sa'."};
inline constexpr Text serverExists{0, u"Server '%1' already exists."};
inline constexpr Text serverMissing{0, u"Server '%1' does not exist under \"%2\"."};
inline constexpr Text cannotCreateServerFolder{0, u"Cannot create the server folder \"%1\"."};
inline constexpr Text cannotCreateMaster{0, u"Cannot create the master database in \"%1\"."};
inline constexpr Text cannotCreateDatabaseFile{0, u"Cannot create database file \"%1\"."};
inline constexpr Text databaseFileInTheWay{0, u"Database '%1' cannot be created: the file \"%2\" is in the way."};
inline constexpr Text cannotCreateDatabase{0, u"Database '%1' cannot be created in \"%2\"."};
inline constexpr Text passwordHashFailed{0, u"The password hash could not be computed."};
inline constexpr Text noStatement{0, u"No SQL statement to run."};

// Damaged, unreadable and read-only database files.
inline constexpr Text databaseCannotBeOpened{945, u"Database '%1' cannot be opened due to inaccessible files or insufficient memory or disk space."};
inline constexpr Text fileHeaderInvalid{5172, u"The header for file '%1' is not a valid database file header. The %2 property is incorrect."};
inline constexpr Text physicalFileCannotBeOpened{5120, u"Unable to open the physical file \"%1\". Operating system error %2: \"%3\"."};
inline constexpr Text consistencyError{824, u"SQL Server detected a logical consistency-based I/O error in file '%1' of database '%2'. The file is damaged: restore the database from a backup."};
inline constexpr Text noMasterData{0, u"The file '%1' holds no master data of this server."};
inline constexpr Text databaseReadOnly{3906, u"Failed to update database \"%1\" because the database is read-only."};
inline constexpr Text beginInReadOnlyDatabase{3908, u"Could not run BEGIN TRANSACTION in database '%1' because the database is read-only."};

// Transactions and tables of a connection.
inline constexpr Text transactionActive{0, u"A transaction is already active."};
inline constexpr Text noTransaction{0, u"No transaction is active."};
inline constexpr Text packInsideTransaction{0, u"A table cannot be packed inside a transaction."};
inline constexpr Text recordGone{0, u"The record is no longer in table '%1'."};
inline constexpr Text blobSourceEnded{0, u"The BLOB source ended after %1 of %2 bytes."};
inline constexpr Text blobSourceGrew{0, u"The BLOB source grew beyond its %1 bytes while it was stored."};

// The components: connections, queries, tables, stored procedures, fields.
inline constexpr Text aliasUndefined{0, u"Alias '%1' is not defined in the database engine configuration."};
inline constexpr Text driverUnsupported{0, u"Driver '%1' is not supported; use MSSQL or an alias."};
inline constexpr Text connectionNotOpen{0, u"The connection '%1' is not open."};
inline constexpr Text noConnectionNamed{0, u"No connection is named for this query or table."};
inline constexpr Text noConnectionOrAlias{0, u"'%1' adında bir bağlantı ya da takma ad (alias) yok."};
inline constexpr Text duplicateConnectionName{0, u"Duplicate connection name '%1'."};
inline constexpr Text queryWithoutSql{0, u"The query has no SQL statement."};
inline constexpr Text queryWithoutResult{0, u"The query returned no result set."};
inline constexpr Text queryClosed{0, u"Cannot perform this operation on a closed query."};
inline constexpr Text fieldNotFound{0, u"Field '%1' not found."};
inline constexpr Text procedureWithoutName{0, u"The stored procedure has no name."};
inline constexpr Text procedureWithoutConnection{0, u"The stored procedure '%1' has no open connection."};
inline constexpr Text tableWithoutName{0, u"The table has no table name."};
inline constexpr Text tableClosed{0, u"Cannot perform this operation on a closed table."};
inline constexpr Text tableFieldNotFound{0, u"%1: Field '%2' not found."};
inline constexpr Text tableNotInInsertMode{0, u"%1: the table is not in insert mode."};
inline constexpr Text notABlobField{0, u"%1: Field '%2' is not a BLOB field."};
inline constexpr Text tableConnectionClosed{0, u"The connection of table '%1' was closed."};
inline constexpr Text noCurrentRecord{0, u"%1: there is no current record."};
inline constexpr Text notAnInteger{0, u"'%1' is not a valid integer value for field '%2'."};
inline constexpr Text notADateTime{0, u"'%1' is not a valid date and time for field '%2'."};
inline constexpr Text fileCannotBeOpened{0, u"\"%1\" dosyası açılamıyor. %2"};
inline constexpr Text fileCannotBeCreated{0, u"\"%1\" dosyası oluşturulamıyor. %2"};
inline constexpr Text fileCannotBeWritten{0, u"\"%1\" dosyası yazılamıyor. %2"};

// The engine's configuration file.
inline constexpr Text noConfigurationFile{0, u"Veritabanı motoru kurulu değil: motorun ayar dosyası belirtilmemiş."};
inline constexpr Text configurationFileMissing{0, u"Veritabanı motoru kurulu değil: motorun ayar dosyası \"%1\" bulunamadı."};
inline constexpr Text configurationUnreadable{0, u"Veritabanı motorunun ayar dosyası \"%1\" okunamıyor: %2"};
inline constexpr Text configurationWithoutVersion{0, u"Veritabanı motoru kurulu değil: \"%1\" motorun sürümünü (Version) vermiyor."};
inline constexpr Text configurationWithoutDataRoot{0, u"Veritabanı motorunun ayar dosyası \"%1\" gömülü sunucu için DataRoot vermiyor."};
inline constexpr Text configurationCorrupt{0, u"Veritabanı motorunun ayar dosyası \"%1\" bozuk (satır %2: %3)."};
inline constexpr Text configurationBinary{0, u"ikili içerik"};
inline constexpr Text configurationUnclosedSection{0, u"']' ile kapanmayan bölüm başlığı"};
inline constexpr Text configurationNotUtf8{0, u"UTF-8 metin değil"};
inline constexpr Text configurationUnknownSection{0, u"bilinmeyen bölüm [%1]"};
inline constexpr Text configurationKeyValueExpected{0, u"ANAHTAR=değer bekleniyor"};
inline constexpr Text configurationValueOutsideSection{0, u"bir bölümün dışında değer"};
inline constexpr Text configurationNumberRange{0, u"%1 %2 ile %3 arasında bir sayı olmalı"};
inline constexpr Text configurationVersionRange{0, u"Version 0 ile 65535 arasında bir sayı olmalı"};
inline constexpr Text configurationUnknownEngineKey{0, u"[Engine] bölümünde bilinmeyen anahtar"};
inline constexpr Text configurationBackend{0, u"Backend embedded ya da odbc olmalı"};
inline constexpr Text configurationEmptyDriver{0, u"Driver boş olamaz"};
inline constexpr Text configurationPortAndInstance{0, u"Port ile Instance birlikte verilemez"};
inline constexpr Text configurationTdsVersion{0, u"TdsVersion 7.4, 7.3, 7.2, 7.1, 7.0 ya da 4.2 olmalı"};
inline constexpr Text configurationUnknownServerKey{0, u"sunucu bölümünde bilinmeyen anahtar"};
inline constexpr Text configurationParam{0, u"Param AD=değer biçiminde olmalı"};
inline constexpr Text configurationUnknownAliasKey{0, u"alias bölümünde bilinmeyen anahtar"};
inline constexpr Text configurationServerTwice{0, u"\"%1\" sunucusu iki kez tanımlı"};
inline constexpr Text configurationAliasTwice{0, u"\"%1\" aliası iki kez tanımlı"};
inline constexpr Text configurationAliasWithoutDriver{0, u"\"%1\" aliasının Driver satırı yok"};

// A real SQL Server through ODBC.
inline constexpr Text noOdbcSettings{0, u"Server '%1' has no ODBC settings in the database engine configuration."};
inline constexpr Text procedureParameterInvalid{0, u"'%1' is not a valid parameter name for procedure '%2'."};
inline constexpr Text noParameterValue{0, u"No value for parameter '%1'."};
inline constexpr Text parameterWithoutStream{0, u"The ODBC driver asked for a parameter that has no data stream."};
inline constexpr Text connectionValueWithNul{0, u"The %1 may not contain a NUL character."};
inline constexpr Text connectionValueWithBrace{0, u"The %1 cannot be passed to the ODBC driver: a value holding '}' may not also hold ';', begin with '{' or begin or end with a blank."};
inline constexpr Text fieldOdbcDriver{0, u"ODBC driver name"};
inline constexpr Text fieldServer{0, u"server name"};
inline constexpr Text fieldPort{0, u"port"};
inline constexpr Text fieldDatabase{0, u"database name"};
inline constexpr Text fieldUser{0, u"user name"};
inline constexpr Text fieldPassword{0, u"password"};
inline constexpr Text fieldClientCharset{0, u"client character set"};
inline constexpr Text fieldTdsVersion{0, u"TDS version"};
inline constexpr Text driverManagerNotLoaded{0, u"The ODBC driver manager (%1) could not be loaded: %2"};
inline constexpr Text driverManagerFunctionMissing{0, u"The ODBC driver manager (%1) has no function %2."};
inline constexpr Text invalidOdbcHandle{0, u"%1: invalid ODBC handle."};
inline constexpr Text odbcCallWithoutDiagnostic{0, u"%1 failed without a diagnostic message."};
inline constexpr Text handleNotAllocated{0, u"The ODBC driver manager could not allocate a handle."};
// clang-format on

} // namespace engine::texts
