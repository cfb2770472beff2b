#pragma once

#include "engine/config.h"

#include <QStringList>

#include <optional>

namespace engine {

// What a connection asks of a server, whichever backend serves it: the effective parameter lines (an alias's
// lines overridden by the connection's own) and the values read from them.
struct ConnectRequest
{
    QString driver;     // "MSSQL", "INTRBASE" or "PARADOX"
    QStringList params; // every effective "NAME=value" line, in order
    QString serverName;
    QString databaseName; // empty: the login's default database
    QString userName;
    QString password;
    bool checkLogin = true;                 // false for drivers without logins (Paradox)
    std::optional<ServerDefinition> server; // the server's configuration entry, if any
    QString dataRoot;                       // the embedded backend's data root
};

} // namespace engine
