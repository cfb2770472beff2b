#include "engine/embedded/embeddedserver.h"

#include "engine/embedded/ownerfiles.h"
#include "engine/embedded/passwordhash.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace engine::embedded {

namespace {

const QString masterFileName = u"master.db"_s;

// Module tables hold archives of hundreds of MiB. With 4 KiB pages every page of a stored archive costs a
// page-cache entry, a WAL frame and a checkpoint copy of its own; 64 KiB pages make that overhead sixteen
// times smaller and store an archive about twice as fast. Small tables waste at most a page each.
constexpr int databasePageSize = 65536;

// Marks the files this engine makes for databases, so that one left unregistered by a cut-off creation is
// told from a file of someone else's.
constexpr int databaseApplicationId = 0x564c4b44;

void removeDatabaseFiles(const QString& path)
{
    for (const QString& file : {path, path + u"-wal"_s, path + u"-shm"_s, path + u"-journal"_s})
        QFile::remove(file);
}

void initialiseFile(SqliteDb& db)
{
    // WAL lets one connection write while another still has a read cursor open.
    db.exec(u"PRAGMA journal_mode=WAL"_s);
}

// The master data's layout; servers made before a version are brought up to it when master.db is opened.
constexpr int masterSchemaVersion = 1;

QString nowText()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

void upgradeMaster(SqliteDb& master)
{
    Statement version = Statement::prepare(master.shared(), u"PRAGMA user_version"_s);
    const int current = version.step() ? version.column(0).toInt() : 0;
    version = Statement();
    if (current >= masterSchemaVersion)
        return;
    master.exec(u"BEGIN IMMEDIATE"_s);
    try {
        Statement again = Statement::prepare(master.shared(), u"PRAGMA user_version"_s);
        const int inside = again.step() ? again.column(0).toInt() : 0;
        again = Statement();
        if (inside < 1) {
            master.exec(u"ALTER TABLE velka_logins ADD COLUMN dbname TEXT NOT NULL DEFAULT 'master';"
                        "ALTER TABLE velka_logins ADD COLUMN language TEXT NOT NULL DEFAULT 'us_english';"
                        "ALTER TABLE velka_logins ADD COLUMN roles INTEGER NOT NULL DEFAULT 0;"
                        "ALTER TABLE velka_logins ADD COLUMN createdate TEXT;"
                        "ALTER TABLE velka_databases ADD COLUMN owner TEXT NOT NULL DEFAULT 'sa';"
                        "ALTER TABLE velka_databases ADD COLUMN crdate TEXT;"
                        "UPDATE velka_logins SET roles = 1 WHERE name = 'sa'"_s);
        }
        master.exec(u"PRAGMA user_version=%1; COMMIT"_s.arg(masterSchemaVersion));
    } catch (...) {
        try {
            master.exec(u"ROLLBACK"_s);
        } catch (const EngineError&) {
            // The upgrade's own failure is the one to report.
        }
        throw;
    }
}

void insertLogin(const std::shared_ptr<SqliteDb>& master, const QString& login, const QString& password,
                 const QString& defaultDatabase, const QString& language, quint32 roles)
{
    const PasswordHash hash = PasswordHash::create(password);
    Statement insert = Statement::prepare(
        master,
        u"INSERT INTO velka_logins (name, salt, hash, iterations, dbname, language, roles, createdate)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    insert.bind(1, login);
    insert.bind(2, hash.salt);
    insert.bind(3, hash.hash);
    insert.bind(4, hash.iterations);
    insert.bind(5, defaultDatabase);
    insert.bind(6, language);
    insert.bind(7, qint64(roles));
    insert.bind(8, nowText());
    insert.step();
}

// A database file of this engine that holds no object: what a creation cut off after its file was put in
// place leaves (the caller knows master has not registered it).
bool isUnregisteredEmptyDatabase(const QString& path)
{
    try {
        auto db = SqliteDb::open(path, false);
        Statement id = Statement::prepare(db, u"PRAGMA application_id"_s);
        if (!id.step() || id.column(0).toLongLong() != databaseApplicationId)
            return false;
        id = Statement();
        Statement objects = Statement::prepare(db, u"SELECT count(*) FROM velka_objects"_s);
        return objects.step() && objects.column(0).toLongLong() == 0;
    } catch (const EngineError&) {
        return false; // not a database of this engine: in the way
    }
}

[[noreturn]] void unknownLogin(const QString& login)
{
    throw EngineError(texts::format(Text::NotAValidLogin, {login}));
}

} // namespace

const QList<ServerRoleName>& serverRoleNames()
{
    static const QList<ServerRoleName> names{
        {RoleSysadmin, "sysadmin"},         {RoleSecurityadmin, "securityadmin"},
        {RoleServeradmin, "serveradmin"},   {RoleSetupadmin, "setupadmin"},
        {RoleProcessadmin, "processadmin"}, {RoleDiskadmin, "diskadmin"},
        {RoleDbcreator, "dbcreator"},       {RoleBulkadmin, "bulkadmin"},
    };
    return names;
}

quint32 serverRoleByName(const QString& name)
{
    for (const ServerRoleName& role : serverRoleNames()) {
        if (sameName(name, QString::fromLatin1(role.name)))
            return role.role;
    }
    return 0;
}

const QList<LanguageInfo>& serverLanguages()
{
    // The server's language numbers; programs ask for them by langid.
    static const QList<LanguageInfo> languages{
        {0, "us_english", "English"},   {1, "Deutsch", "German"},     {2, "Français", "French"},
        {3, "日本語", "Japanese"},      {4, "Dansk", "Danish"},       {5, "Español", "Spanish"},
        {6, "Italiano", "Italian"},     {7, "Nederlands", "Dutch"},   {8, "Norsk", "Norwegian"},
        {9, "Português", "Portuguese"}, {10, "Suomi", "Finnish"},     {11, "Svenska", "Swedish"},
        {12, "čeština", "Czech"},       {13, "magyar", "Hungarian"},  {14, "polski", "Polish"},
        {15, "română", "Romanian"},     {16, "hrvatski", "Croatian"}, {17, "slovenčina", "Slovak"},
        {18, "slovenski", "Slovenian"}, {19, "ελληνικά", "Greek"},    {20, "български", "Bulgarian"},
        {21, "русский", "Russian"},     {22, "Türkçe", "Turkish"},    {23, "British", "British English"},
    };
    return languages;
}

std::optional<LanguageInfo> findLanguage(const QString& nameOrAlias)
{
    for (const LanguageInfo& language : serverLanguages()) {
        if (sameName(nameOrAlias, QString::fromUtf8(language.name)) ||
            sameName(nameOrAlias, QString::fromUtf8(language.alias)))
            return language;
    }
    return std::nullopt;
}

QString serverNotFoundMessage()
{
    return texts::format(Text::ServerNotFound);
}

std::optional<EmbeddedServer> EmbeddedServer::find(const QString& dataRoot, const QString& serverName)
{
    if (!isSafeObjectName(serverName))
        return std::nullopt;
    const QDir root(dataRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (sameName(entry, serverName) && QFileInfo::exists(root.filePath(entry) + u'/' + masterFileName))
            return EmbeddedServer(root.filePath(entry));
    }
    return std::nullopt;
}

EmbeddedServer EmbeddedServer::create(const QString& dataRoot, const QString& serverName,
                                      const QString& saPassword)
{
    if (!isSafeObjectName(serverName))
        throw EngineError(texts::format(Text::ServerNameInvalid, {serverName}));
    if (saPassword.isEmpty())
        throw EngineError(texts::format(Text::FreshServerNeedsPassword));
    if (find(dataRoot, serverName))
        throw EngineError(texts::format(Text::ServerExists, {serverName}));
    const QDir root(dataRoot);
    const QString folder = root.filePath(serverName);
    if (!makeOwnerOnlyPath(folder))
        throw EngineError(texts::format(Text::CannotCreateServerFolder, {folder}));
    tightenToOwner(folder);
    // Built under a temporary name: the server only exists once master.db is complete.
    const QString building = folder + u"/master.db.new"_s;
    QFile::remove(building);
    try {
        {
            auto master = SqliteDb::open(building, true);
            initialiseFile(*master);
            master->exec(
                u"CREATE TABLE velka_logins (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                " salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL,"
                " dbname TEXT NOT NULL DEFAULT 'master', language TEXT NOT NULL DEFAULT 'us_english',"
                " roles INTEGER NOT NULL DEFAULT 0, createdate TEXT);"
                "CREATE TABLE velka_databases (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                " file TEXT NOT NULL, owner TEXT NOT NULL DEFAULT 'sa', crdate TEXT);"
                "PRAGMA user_version=%1"_s.arg(masterSchemaVersion));
            insertLogin(master, u"sa"_s, saPassword, u"master"_s, u"us_english"_s, RoleSysadmin);
            master->exec(u"PRAGMA journal_mode=DELETE"_s);
        }
        if (!QFile::rename(building, folder + u'/' + masterFileName))
            throw EngineError(texts::format(Text::CannotCreateMaster, {folder}));
        auto master = SqliteDb::open(folder + u'/' + masterFileName, false);
        initialiseFile(*master);
    } catch (...) {
        QFile::remove(building);
        QFile::remove(building + u"-wal"_s);
        QFile::remove(building + u"-shm"_s);
        throw;
    }
    return EmbeddedServer(folder);
}

QString EmbeddedServer::masterFile() const
{
    return m_folder + u'/' + masterFileName;
}

std::shared_ptr<SqliteDb> EmbeddedServer::openMaster() const
{
    auto master = SqliteDb::open(masterFile(), false, u"master"_s);
    // A database file of another kind is no server's master data.
    Statement logins =
        Statement::prepare(master, u"SELECT 1 FROM sqlite_master WHERE name = 'velka_logins'"_s);
    if (!logins.step())
        throw EngineError(cannotOpenDatabase(u"master"_s, texts::format(Text::NoMasterData, {masterFile()})));
    logins = Statement();
    upgradeMaster(*master);
    return master;
}

bool EmbeddedServer::checkLogin(const QString& login, const QString& password) const
{
    auto master = openMaster();
    Statement select =
        Statement::prepare(master, u"SELECT salt, hash, iterations FROM velka_logins WHERE name = ?"_s);
    select.bind(1, login);
    if (!select.step())
        return false;
    PasswordHash stored;
    stored.salt = select.column(0).toByteArray();
    stored.hash = select.column(1).toByteArray();
    stored.iterations = select.column(2).toInt();
    // Login names compare without regard to ASCII case, as the master data does.
    return stored.matchesRemembered(m_folder + u'\n' + asciiLower(login), password);
}

std::optional<LoginInfo> EmbeddedServer::login(const QString& login) const
{
    auto master = openMaster();
    Statement select = Statement::prepare(
        master, u"SELECT name, dbname, language, roles, createdate FROM velka_logins WHERE name = ?"_s);
    select.bind(1, login);
    if (!select.step())
        return std::nullopt;
    LoginInfo info;
    info.name = select.column(0).toString();
    info.defaultDatabase = select.column(1).toString();
    info.language = select.column(2).toString();
    info.roles = quint32(select.column(3).toLongLong());
    info.created = QDateTime::fromString(select.column(4).toString(), Qt::ISODateWithMs);
    // sa is a member of sysadmin whatever the stored set says.
    if (sameName(info.name, u"sa"_s))
        info.roles |= RoleSysadmin;
    return info;
}

void EmbeddedServer::addLogin(const QString& login, const QString& password, const QString& defaultDatabase,
                              const QString& language) const
{
    if (login.trimmed().isEmpty() || login.size() > 128 || login.contains(u'\\'))
        throw EngineError(texts::format(Text::LoginNameInvalid, {login}));
    if (database(defaultDatabase) == std::nullopt)
        throw EngineError(texts::format(Text::DefaultDatabaseDoesNotExist, {defaultDatabase}));
    const std::optional<LanguageInfo> lang = findLanguage(language);
    if (!lang)
        throw EngineError(texts::format(Text::LanguageInvalid, {language}));
    auto master = openMaster();
    Statement exists = Statement::prepare(master, u"SELECT 1 FROM velka_logins WHERE name = ?"_s);
    exists.bind(1, login);
    if (exists.step())
        throw EngineError(texts::format(Text::LoginExists, {login}));
    exists = Statement();
    insertLogin(master, login, password, database(defaultDatabase)->name, QString::fromUtf8(lang->name), 0);
}

void EmbeddedServer::setDefaultLanguage(const QString& login, const QString& language) const
{
    if (!this->login(login))
        unknownLogin(login);
    const std::optional<LanguageInfo> lang = findLanguage(language);
    if (!lang)
        throw EngineError(texts::format(Text::LanguageInvalid, {language}));
    auto master = openMaster();
    Statement update = Statement::prepare(master, u"UPDATE velka_logins SET language = ? WHERE name = ?"_s);
    update.bind(1, QString::fromUtf8(lang->name));
    update.bind(2, login);
    update.step();
}

void EmbeddedServer::addRoleMember(const QString& login, quint32 role) const
{
    if (!this->login(login))
        unknownLogin(login);
    auto master = openMaster();
    Statement update =
        Statement::prepare(master, u"UPDATE velka_logins SET roles = (roles | ?) WHERE name = ?"_s);
    update.bind(1, qint64(role));
    update.bind(2, login);
    update.step();
}

std::optional<DatabaseInfo> EmbeddedServer::database(const QString& database) const
{
    if (sameName(database, u"master"_s))
        return DatabaseInfo{u"master"_s, u"sa"_s, 1};
    auto master = openMaster();
    Statement select =
        Statement::prepare(master, u"SELECT name, owner, rowid FROM velka_databases WHERE name = ?"_s);
    select.bind(1, database);
    if (!select.step())
        return std::nullopt;
    // dbid 1 to 4 are the system databases.
    return DatabaseInfo{select.column(0).toString(), select.column(1).toString(),
                        select.column(2).toLongLong() + 4};
}

QString EmbeddedServer::databaseFile(const QString& database) const
{
    if (sameName(database, u"master"_s))
        return m_folder + u'/' + masterFileName;
    auto master = openMaster();
    Statement select = Statement::prepare(master, u"SELECT file FROM velka_databases WHERE name = ?"_s);
    select.bind(1, database);
    if (!select.step())
        return {};
    const QString file = select.column(0).toString();
    // Only a plain file name inside the server folder is trusted.
    if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.'))
        return {};
    return m_folder + u'/' + file;
}

void EmbeddedServer::createDatabase(const QString& database, const QString& owner) const
{
    if (!isSafeObjectName(database))
        throw EngineError(texts::format(Text::DatabaseNameInvalid, {database}));
    if (!databaseFile(database).isEmpty())
        throw EngineError(texts::format(Text::DatabaseExists, {database}));
    const QString fileName = asciiLower(database) + u".db"_s;
    const QString path = m_folder + u'/' + fileName;
    if (QFileInfo::exists(path)) {
        // What a creation cut off after its file was in place left: an empty database of this engine that
        // master never registered. Nothing is lost by replacing it; any other file stays in the way.
        if (!isUnregisteredEmptyDatabase(path))
            throw EngineError(texts::format(Text::DatabaseFileInTheWay, {database, path}));
        removeDatabaseFiles(path);
    }
    // Built whole under a temporary name, then put in place and registered: a creation cut off at any moment
    // leaves either nothing the next one trips on, or a complete empty file that it replaces.
    const QString building = path + u".building"_s;
    removeDatabaseFiles(building);
    try {
        {
            auto db = SqliteDb::open(building, true);
            // The page size only takes effect before the first page of a fresh file is written.
            db->exec(u"PRAGMA page_size=%1"_s.arg(databasePageSize));
            initialiseFile(*db);
            tsql::Catalogue::ensure(*db);
            db->exec(u"PRAGMA application_id=%1"_s.arg(databaseApplicationId));
        }
        if (!QFile::rename(building, path))
            throw EngineError(texts::format(Text::CannotCreateDatabase, {database, m_folder}));
        auto master = openMaster();
        Statement insert = Statement::prepare(
            master, u"INSERT INTO velka_databases (name, file, owner, crdate) VALUES (?, ?, ?, ?)"_s);
        insert.bind(1, database);
        insert.bind(2, fileName);
        insert.bind(3, owner);
        insert.bind(4, nowText());
        insert.step();
    } catch (...) {
        removeDatabaseFiles(building);
        removeDatabaseFiles(path);
        throw;
    }
}

} // namespace engine::embedded
