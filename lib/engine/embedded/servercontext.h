#pragma once

#include "engine/embedded/embeddedserver.h"
#include "engine/embedded/sqlite.h"

#include <QList>

#include <memory>
#include <utility>

namespace engine::tsql {
class CatalogueCache;
}

namespace engine::embedded {

// What one connection holds of its embedded server: the server with its master data, the login that
// connected, and the current database (the SQLite file statements run on), changed by USE.
class ServerContext
{
public:
    // loginName empty: a connection without logins (Paradox), which may do anything on its files.
    ServerContext(EmbeddedServer server, const QString& loginName, const QString& database);

    const EmbeddedServer& server() const { return m_server; }
    QString loginName() const { return m_loginName; }
    // The login as the master data holds it now (roles granted since the connect count).
    LoginInfo login() const;
    // True when the login is a member of the role or of sysadmin.
    bool hasRole(quint32 role) const;
    // sysadmin or the owner of the current database.
    bool ownsCurrentDatabase() const;

    QString databaseName() const { return m_databaseName; }
    const std::shared_ptr<SqliteDb>& db() const { return m_db; }
    // Makes that database current; throws the server's text when there is none.
    void use(const QString& database);
    // The SQLite schema a statement reaches that database by: "main" for the current one, an attached name
    // for master and the others (attached on first use). Throws the server's text for a database that does
    // not exist.
    QString schemaFor(const QString& database);
    QString masterSchema() { return schemaFor(QStringLiteral("master")); }
    // The catalogue entries read by this connection, kept while no schema changes.
    tsql::CatalogueCache& catalogues() { return *m_catalogues; }

private:
    EmbeddedServer m_server;
    QString m_loginName;
    QString m_databaseName;
    std::shared_ptr<SqliteDb> m_db;
    QList<std::pair<QString, QString>> m_attached; // database name, schema
    std::shared_ptr<tsql::CatalogueCache> m_catalogues;
};

} // namespace engine::embedded
