#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

// One alias of the engine configuration. For embedded service, server/database name the
// embedded server and database it reaches; for an MSSQL alias they default to its
// "SERVER NAME=" and "DATABASE NAME=" lines.
struct AliasDefinition
{
    QString name;
    QString driver;
    QStringList params; // "NAME=value", in the order written
    QString server;
    QString database;
};

struct ServerDefinition
{
    QString name;
    QString backend;    // "embedded" (default) or "odbc"
    QString saPassword; // only used to set up a fresh embedded server

    // Backend=odbc: how the real server is reached.
    QString odbcDriver = QStringLiteral("FreeTDS"); // the name the driver is registered under
    QString host;                                   // empty: the server name itself
    int port = 0;                                   // 0: the driver's default, or the instance's
    QString instance;                               // a named instance on host, instead of a port
    QString tdsVersion;                             // empty: 7.4
    int loginTimeoutSeconds = 15;
    int queryTimeoutSeconds = 0; // 0: no limit
};

// The engine's configuration file, read whole by load(). Sections, keys and names are
// compared with ASCII case folding. load() throws EngineError with a clear text on a
// missing, unreadable or malformed file.
class EngineConfig
{
public:
    static EngineConfig load(const QString& path);
    static EngineConfig parse(const QByteArray& content, const QString& path);

    QString path() const { return m_path; }
    std::optional<quint16> version() const { return m_version; }
    // Absolute; a relative DataRoot is taken from the configuration file's folder. Throws when absent.
    QString dataRoot() const;

    const AliasDefinition* alias(const QString& name) const;
    const ServerDefinition* server(const QString& name) const;

private:
    QString m_path;
    std::optional<quint16> m_version;
    QString m_dataRoot;
    QList<AliasDefinition> m_aliases;
    QList<ServerDefinition> m_servers;
};

} // namespace engine
