#include "engine/embedded/embeddedserver.h"

#include "engine/embedded/passwordhash.h"
#include "engine/engineerror.h"
#include "engine/names.h"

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

void initialiseFile(SqliteDb& db)
{
    // WAL lets one connection write while another still has a read cursor open.
    db.exec(u"PRAGMA journal_mode=WAL"_s);
}

void insertLogin(const std::shared_ptr<SqliteDb>& master, const QString& login, const QString& password)
{
    const PasswordHash hash = PasswordHash::create(password);
    Statement insert = Statement::prepare(master, u"INSERT INTO velka_logins (name, salt, hash, iterations) VALUES (?, ?, ?, ?)"_s);
    insert.bind(1, login);
    insert.bind(2, hash.salt);
    insert.bind(3, hash.hash);
    insert.bind(4, hash.iterations);
    insert.step();
}

} // namespace

QString serverNotFoundMessage()
{
    return u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."_s;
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

EmbeddedServer EmbeddedServer::create(const QString& dataRoot, const QString& serverName, const QString& saPassword)
{
    if (!isSafeObjectName(serverName))
        throw EngineError(u"'%1' is not a valid server name."_s.arg(serverName));
    if (saPassword.isEmpty())
        throw EngineError(u"A fresh server needs a password for its login 'sa'."_s);
    if (find(dataRoot, serverName))
        throw EngineError(u"Server '%1' already exists."_s.arg(serverName));
    const QDir root(dataRoot);
    if (!root.mkpath(serverName))
        throw EngineError(u"Cannot create the server folder \"%1\"."_s.arg(root.filePath(serverName)));
    const QString folder = root.filePath(serverName);
    // Built under a temporary name: the server only exists once master.db is complete.
    const QString building = folder + u"/master.db.new"_s;
    QFile::remove(building);
    try {
        {
            auto master = SqliteDb::open(building, true);
            initialiseFile(*master);
            master->exec(u"CREATE TABLE velka_logins (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                         " salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL);"
                         "CREATE TABLE velka_databases (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                         " file TEXT NOT NULL)"_s);
            insertLogin(master, u"sa"_s, saPassword);
            master->exec(u"PRAGMA journal_mode=DELETE"_s);
        }
        if (!QFile::rename(building, folder + u'/' + masterFileName))
            throw EngineError(u"Cannot create the master database in \"%1\"."_s.arg(folder));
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

std::shared_ptr<SqliteDb> EmbeddedServer::openMaster() const
{
    return SqliteDb::open(m_folder + u'/' + masterFileName, false);
}

bool EmbeddedServer::checkLogin(const QString& login, const QString& password) const
{
    auto master = openMaster();
    Statement select = Statement::prepare(master, u"SELECT salt, hash, iterations FROM velka_logins WHERE name = ?"_s);
    select.bind(1, login);
    if (!select.step())
        return false;
    PasswordHash stored;
    stored.salt = select.column(0).toByteArray();
    stored.hash = select.column(1).toByteArray();
    stored.iterations = select.column(2).toInt();
    return stored.matches(password);
}

void EmbeddedServer::addLogin(const QString& login, const QString& password) const
{
    if (login.trimmed().isEmpty() || login.size() > 128)
        throw EngineError(u"'%1' is not a valid login name."_s.arg(login));
    auto master = openMaster();
    Statement exists = Statement::prepare(master, u"SELECT 1 FROM velka_logins WHERE name = ?"_s);
    exists.bind(1, login);
    if (exists.step())
        throw EngineError(u"The login '%1' already exists."_s.arg(login));
    insertLogin(master, login, password);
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

void EmbeddedServer::createDatabase(const QString& database) const
{
    if (!isSafeObjectName(database))
        throw EngineError(u"'%1' is not a valid database name."_s.arg(database));
    if (!databaseFile(database).isEmpty())
        throw EngineError(u"Database '%1' already exists. Choose a different database name."_s.arg(database));
    const QString fileName = asciiLower(database) + u".db"_s;
    const QString path = m_folder + u'/' + fileName;
    if (QFileInfo::exists(path))
        throw EngineError(u"Database '%1' cannot be created: the file \"%2\" is in the way."_s.arg(database, path));
    try {
        {
            auto db = SqliteDb::open(path, true);
            // The page size only takes effect before the first page of a fresh file is written.
            db->exec(u"PRAGMA page_size=%1"_s.arg(databasePageSize));
            initialiseFile(*db);
        }
        auto master = openMaster();
        Statement insert = Statement::prepare(master, u"INSERT INTO velka_databases (name, file) VALUES (?, ?)"_s);
        insert.bind(1, database);
        insert.bind(2, fileName);
        insert.step();
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + u"-wal"_s);
        QFile::remove(path + u"-shm"_s);
        throw;
    }
}

} // namespace engine::embedded
