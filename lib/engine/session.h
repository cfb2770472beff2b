#pragma once

#include <QString>
#include <QStringList>

namespace engine {

class Database;
class EngineConfig;

// The process-wide engine session: the configuration file, alias lookups, the engine
// version, and the connections by name.
class Session
{
public:
    Session() = delete;

    // The program passes the path it finds in the registry; an empty path means none.
    static void setConfigurationFile(const QString& path);
    static QString configurationFile();
    // Reads the configuration afresh; throws EngineError when missing, unreadable or corrupt.
    static EngineConfig configuration();

    static bool aliasExists(const QString& alias);
    // "MSSQL", "INTRBASE" or another driver name; throws EngineError for an unknown alias.
    static QString aliasDriverName(const QString& alias);
    // For an MSSQL alias: "DATABASE NAME=..." then "SERVER NAME=..." then its other lines.
    static QStringList aliasParams(const QString& alias);
    // Throws EngineError when the engine is not installed (no or a missing configuration).
    static quint16 engineVersion();
    // Rewrites the alias's database without deleted records (the embedded backend vacuums it).
    static void packTable(const QString& alias, const QString& tableName);

    // The live connection with that name (ASCII case-insensitive), or nullptr.
    static Database* findDatabase(const QString& connectionName);
    // That connection, else a session-owned connection on the alias of that name; throws.
    static Database& databaseFor(const QString& name);

private:
    friend class Database;
    static void registerDatabase(Database* database, const QString& name);
    static void unregisterDatabase(Database* database);
};

} // namespace engine
