#pragma once

#include "engine/embedded/sqlite.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace engine::embedded {

// The eight fixed server roles, as bits of a login's role set.
enum ServerRole : quint32
{
    RoleSysadmin = 1,
    RoleSecurityadmin = 2,
    RoleServeradmin = 4,
    RoleSetupadmin = 8,
    RoleProcessadmin = 16,
    RoleDiskadmin = 32,
    RoleDbcreator = 64,
    RoleBulkadmin = 128,
};
// The role of that name (ASCII case-insensitive), 0 when there is none.
quint32 serverRoleByName(const QString& name);
struct ServerRoleName
{
    quint32 role;
    const char* name;
};
const QList<ServerRoleName>& serverRoleNames();

struct LoginInfo
{
    QString name;
    QString defaultDatabase;
    QString language;
    quint32 roles = 0;
    QDateTime created;
    bool hasRole(quint32 role) const { return (roles & (role | RoleSysadmin)) != 0; }
};

struct DatabaseInfo
{
    QString name;
    QString owner;
    qint64 dbid = 0;
};

// A server language as syslanguages lists it.
struct LanguageInfo
{
    int langid;
    const char* name;
    const char* alias;
};
const QList<LanguageInfo>& serverLanguages();
// The language whose name or alias is that text (ASCII case-insensitive), if any.
std::optional<LanguageInfo> findLanguage(const QString& nameOrAlias);

// A SQL Server name served by the embedded backend: a folder under the data root holding
// master.db (logins, databases) and one SQLite file per database.
class EmbeddedServer
{
public:
    // The server whose folder name equals serverName without regard to ASCII case, if it exists.
    static std::optional<EmbeddedServer> find(const QString& dataRoot, const QString& serverName);
    // Makes a fresh server whose only login is sa with saPassword. Throws when it exists.
    static EmbeddedServer create(const QString& dataRoot, const QString& serverName,
                                 const QString& saPassword);

    QString folder() const { return m_folder; }
    QString masterFile() const;
    // Opens master.db, bringing the master data of a server made by an older engine up to date.
    std::shared_ptr<SqliteDb> openMaster() const;

    bool checkLogin(const QString& login, const QString& password) const;
    std::optional<LoginInfo> login(const QString& login) const;
    void addLogin(const QString& login, const QString& password,
                  const QString& defaultDatabase = QStringLiteral("master"),
                  const QString& language = QStringLiteral("us_english")) const;
    void setDefaultLanguage(const QString& login, const QString& language) const;
    void addRoleMember(const QString& login, quint32 role) const;

    // "master" or a database made by createDatabase; empty when there is none of that name.
    QString databaseFile(const QString& database) const;
    std::optional<DatabaseInfo> database(const QString& database) const;
    // Makes the file and registers it as one step: on failure neither stays.
    void createDatabase(const QString& database, const QString& owner = QStringLiteral("sa")) const;

private:
    explicit EmbeddedServer(const QString& folder) : m_folder(folder) {}
    QString m_folder;
};

// The text SQL Server gives when a server cannot be reached.
QString serverNotFoundMessage();

} // namespace engine::embedded
