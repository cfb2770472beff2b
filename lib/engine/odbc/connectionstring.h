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

// value as one connection-string value that every driver reads back unchanged and that cannot add, remove or
// change an attribute. Drivers disagree on braces: the ODBC rule doubles a '}' inside them, FreeTDS's ends
// the value at the first "};" and keeps doubled braces as they are. So a value is written as it is when it
// needs no braces (no ';', no leading '{', no blank at either end), in braces when it needs them and holds no
// '}', and refused otherwise, as is a NUL character, which would cut the string short. field names the value
// in the EngineError's text.
QString connectionValue(const QString& field, const QString& value);

// The ODBC connection string for SQLDriverConnect; every attribute, the last too, ends in ';', since FreeTDS
// keeps the closing brace of a braced value at the very end of the string.
QString connectionString(const ConnectionTarget& target);

} // namespace engine::odbc
