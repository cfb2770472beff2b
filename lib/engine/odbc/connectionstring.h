#pragma once

#include <QString>

namespace engine::odbc {

// Where and as whom a connection logs in; a field empty or zero is left out of the string (the password
// only when there is no user).
struct ConnectionTarget
{
    QString driver;
    QString host;
    QString instance; // a named instance on host, instead of a port
    int port = 0;
    QString tdsVersion;
    QString database;
    QString user;
    QString password;
};

// value as one connection-string value: in braces with every '}' doubled when it holds a character the
// string's syntax gives a meaning (';', '=', braces, brackets and the like) or begins or ends with a blank,
// so it cannot add attributes and reaches the driver unchanged; otherwise as it is, since some drivers take
// braces literally. Throws EngineError for a NUL character, which would cut the string short.
QString connectionValue(const QString& value);

// The ODBC connection string for SQLDriverConnect.
QString connectionString(const ConnectionTarget& target);

} // namespace engine::odbc
