#pragma once

#include "engine/embedded/sqlite.h"

#include <QString>

#include <memory>
#include <optional>

namespace engine::embedded {

// A SQL Server name served by the embedded backend: a folder under the data root holding
// master.db (logins, databases) and one SQLite file per database.
class EmbeddedServer
{
public:
    // The server whose folder name equals serverName without regard to ASCII case, if it exists.
    static std::optional<EmbeddedServer> find(const QString& dataRoot, const QString& serverName);
    // Makes a fresh server whose only login is sa with saPassword. Throws when it exists.
    static EmbeddedServer create(const QString& dataRoot, const QString& serverName, const QString& saPassword);

    QString folder() const { return m_folder; }
    std::shared_ptr<SqliteDb> openMaster() const;

    bool checkLogin(const QString& login, const QString& password) const;
    void addLogin(const QString& login, const QString& password) const;
    // "master" or a database made by createDatabase; empty when there is none of that name.
    QString databaseFile(const QString& database) const;
    void createDatabase(const QString& database) const;

private:
    explicit EmbeddedServer(const QString& folder) : m_folder(folder) {}
    QString m_folder;
};

// The text SQL Server gives when a server cannot be reached.
QString serverNotFoundMessage();

} // namespace engine::embedded
