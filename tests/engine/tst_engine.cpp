#include "enginecalls.h"
#include "enginefixture.h"

#include "engine/backend.h"
#include "engine/database.h"
#include "engine/embedded/sqlite.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/storedproc.h"
#include "engine/table.h"

#include <QBuffer>
#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::EngineError;
using engine::Query;
using engine::Session;
using engine::Table;

class tst_Engine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectRefused_data();
    void connectRefused();
    void connectIgnoresCaseOfNames();
    void rememberedLoginIsCheckedAgain_data();
    void rememberedLoginIsCheckedAgain();
    void closingTwiceAndReopening();
    void passwordsAreNotStoredInClear();
    void freshServerFromConfiguration();
    void serverFilesAreTheirOwnersAlone();
    void createDatabaseAfterACutOffOne_data();
    void createDatabaseAfterACutOffOne();
    void foldersMadeForAServerAreOwnerOnly_data();
    void foldersMadeForAServerAreOwnerOnly();
    void damagedDatabaseIsRefusedByName_data();
    void damagedDatabaseIsRefusedByName();
    void readOnlyDatabaseIsReadNotWritten_data();
    void readOnlyDatabaseIsReadNotWritten();

    void missingTableNamesIt_data();
    void missingTableNamesIt();
    void queryOpensClosedConnection();
    void queryOnUnreachableConnectionRaises();
    void queryByAliasName();
    void closingConnectionClosesItsQueries();
    void namedParameters();
    void emptyTableIsEof();
    void fieldsAsTextIntegerDateTime();
    void tableComponentStoresDateTimeAsSqlDoes();
    void tableChangedByAnotherConnectionIsReadAgain();
    void batchRunsEveryStatement();

    void aliasLookups();
    void connectThroughAlias_data();
    void connectThroughAlias();
    void engineVersion();
    void missingOrBadConfiguration_data();
    void missingOrBadConfiguration();
    void corruptConfigurationNamesItsPathAsItIs();

    void failingPostLeavesNoRow_data();
    void failingPostLeavesNoRow();
    void storeFailingMidwayLeavesNoPart_data();
    void storeFailingMidwayLeavesNoPart();
    void rolledBackTransactionKeepsPreviousRow();
    void committedReplacementHoldsOneRow();
    void twoStoresAtOnceBothLand_data();
    void twoStoresAtOnceBothLand();
    void packTable();
    void storedProcPlumbing();
    void duplicateConnectionNameRefused();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_Engine::init()
{
    m_fixture = std::make_unique<EngineFixture>();
    QVERIFY(m_fixture->ready());
}

void tst_Engine::cleanup()
{
    m_fixture.reset();
}

void tst_Engine::connectRefused_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString good = QString::fromLatin1(EngineFixture::loginPassword);
    const QString noServer =
        u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."_s;
    QTest::newRow("wrong password") << "SRV1"
                                    << "FIRMADB"
                                    << "KARVEXA"
                                    << "nope" << u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("password differs only in case")
        << "SRV1"
        << "FIRMADB"
        << "KARVEXA" << good.toUpper() << u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("unknown login") << "SRV1"
                                   << "FIRMADB"
                                   << "NOBODY" << good << u"Login failed for user 'NOBODY'."_s;
    QTest::newRow("empty login") << "SRV1"
                                 << "FIRMADB"
                                 << ""
                                 << "" << u"Login failed for user ''."_s;
    QTest::newRow("unknown server") << "OTHER"
                                    << "FIRMADB"
                                    << "KARVEXA" << good << noServer;
    QTest::newRow("empty server") << ""
                                  << "FIRMADB"
                                  << "KARVEXA" << good << noServer;
    QTest::newRow("server name may not leave the data root") << "../data/SRV1"
                                                             << "FIRMADB"
                                                             << "KARVEXA" << good << noServer;
    QTest::newRow("unknown database")
        << "SRV1"
        << "NODB"
        << "KARVEXA" << good << u"Cannot open database \"NODB\" requested by the login. The login failed."_s;
    QTest::newRow("database name may not name a path")
        << "SRV1"
        << "../SRV1/firmadb"
        << "KARVEXA" << good
        << u"Cannot open database \"../SRV1/firmadb\" requested by the login. The login failed."_s;
    QTest::newRow("odbc server reached through the driver manager")
        << "REMOTE"
        << "FIRMADB"
        << "KARVEXA" << good << u"Can't open lib 'VelkaNoSuchDriver' : file not found"_s;
}

void tst_Engine::connectRefused()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::localParams(server, database, user, password));
    QCOMPARE(errorOf([&] { db->open(); }), message);
    QVERIFY(!db->isOpen());
}

void tst_Engine::connectIgnoresCaseOfNames()
{
    // Names with i/I: a Turkish-locale case conversion would not match them.
    auto db = mssqlDatabase(u"dbYerelSQL"_s,
                            EngineFixture::localParams(u"srv1"_s, u"firmadb"_s, u"karvexa"_s,
                                                       QString::fromLatin1(EngineFixture::loginPassword)));
    db->open();
    QVERIFY(db->isOpen());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"Select VERSION from  modul1"_s});
    q.open();
    QVERIFY(q.eof());
}

void tst_Engine::rememberedLoginIsCheckedAgain_data()
{
    QTest::addColumn<QString>("change"); // what happens after a first connect with the right password
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString good = QString::fromLatin1(EngineFixture::loginPassword);
    const QString refused = u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("the same password connects again") << ""
                                                      << "SRV1" << good << noEngineError;
    QTest::newRow("the same login with another password is refused") << ""
                                                                     << "SRV1"
                                                                     << "nope" << refused;
    QTest::newRow("a login made anew with another password refuses the old one") << "new password"
                                                                                 << "SRV1" << good << refused;
    QTest::newRow("a dropped login is refused") << "drop"
                                                << "SRV1" << good << refused;
    QTest::newRow("the login of that name on another server has its own password")
        << "second server"
        << "SRV2" << good << refused;
}

void tst_Engine::rememberedLoginIsCheckedAgain()
{
    QFETCH(QString, change);
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, message);
    {
        auto first = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
        first->open();
    }
    // The engine has no statement that drops a login: its record goes from the master file directly.
    const auto dropLogin = [this] {
        {
            QSqlDatabase master = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"tst_master"_s);
            master.setDatabaseName(m_fixture->path(u"data/SRV1/master.db"_s));
            QVERIFY(master.open());
            QSqlQuery drop(master);
            QVERIFY(drop.exec(u"DELETE FROM velka_logins WHERE name = 'KARVEXA'"_s));
            QCOMPARE(drop.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(u"tst_master"_s);
    };
    if (change == u"new password"_s) {
        dropLogin();
        engine::admin::addLogin(u"SRV1"_s, u"KARVEXA"_s, u"another-pw-3"_s);
    } else if (change == u"drop"_s) {
        dropLogin();
    } else if (change == u"second server"_s) {
        engine::admin::createServer(u"SRV2"_s, u"sa-secret-2"_s);
        engine::admin::createDatabase(u"SRV2"_s, u"FIRMADB"_s);
        engine::admin::addLogin(u"SRV2"_s, u"KARVEXA"_s, u"another-pw-3"_s);
    }
    auto again = mssqlDatabase(u"dbTempToYerelSQL"_s,
                               EngineFixture::localParams(server, u"FIRMADB"_s, u"KARVEXA"_s, password));
    QCOMPARE(errorOf([&] { again->open(); }), message);
}

void tst_Engine::closingTwiceAndReopening()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    db->close();
    QVERIFY(!db->isOpen());
    db->open();
    db->open();
    QVERIFY(db->isOpen());
    db->close();
    db->close();
    QVERIFY(!db->isOpen());
    db->open();
    QVERIFY(db->isOpen());
}

void tst_Engine::passwordsAreNotStoredInClear()
{
    const QDir root(m_fixture->path(u"data"_s));
    QByteArray everything;
    for (const QString& name : QDir(root.filePath(u"SRV1"_s)).entryList(QDir::Files)) {
        QFile file(root.filePath(u"SRV1/"_s + name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        everything += file.readAll();
    }
    QVERIFY(everything.contains("KARVEXA"));
    QVERIFY(!everything.contains(EngineFixture::loginPassword));
    QVERIFY(!everything.contains(EngineFixture::saPassword));
}

void tst_Engine::freshServerFromConfiguration()
{
    auto db =
        mssqlDatabase(u"dbFirma"_s, EngineFixture::localParams(u"fresh"_s, QString(), u"sa"_s, u"wrong"_s));
    QCOMPARE(errorOf([&] { db->open(); }), u"Login failed for user 'sa'."_s);
    db->params() = EngineFixture::localParams(u"FRESH"_s, QString(), u"sa"_s, u"fresh-sa-pw"_s);
    db->open();
    QVERIFY(QFileInfo::exists(m_fixture->path(u"data/fresh/master.db"_s)));
}

void tst_Engine::serverFilesAreTheirOwnersAlone()
{
    // The usual umask: without the engine's own rights, files come out readable by every local user.
    const mode_t previous = ::umask(022);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    const QString folder = m_fixture->path(u"data/FRESH"_s);
    const auto mode = [&](const QString& name) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(folder + name).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                                : -1;
    };
    const QStringList files{u"/master.db"_s, u"/master.db-wal"_s, u"/master.db-shm"_s,
                            u"/site1.db"_s,  u"/site1.db-wal"_s,  u"/site1.db-shm"_s};
    {
        auto db = mssqlDatabase(u"dbFresh"_s,
                                EngineFixture::localParams(u"FRESH"_s, QString(), u"sa"_s, u"fresh-sa-pw"_s));
        db->open();
        execSql(*db, u"create database SITE1"_s);
        // The journals exist while a connection is open.
        auto held = mssqlDatabase(
            u"dbHeld"_s, EngineFixture::localParams(u"FRESH"_s, u"SITE1"_s, u"sa"_s, u"fresh-sa-pw"_s));
        held->open();
        execSql(*held, u"create table T (A int)"_s);
        QCOMPARE(mode(QString()), 0700);
        for (const QString& file : files)
            QVERIFY2(mode(file) == 0600, qPrintable(u"%1: %2"_s.arg(file).arg(mode(file), 0, 8)));
    }
    // Files of an older engine are tightened when their owner opens them.
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    for (const QString& name : {u"/master.db"_s, u"/site1.db"_s})
        QVERIFY(QFile::setPermissions(folder + name, QFile::Permissions(0x6644)));
    {
        auto db = mssqlDatabase(
            u"dbFresh"_s, EngineFixture::localParams(u"FRESH"_s, u"SITE1"_s, u"sa"_s, u"fresh-sa-pw"_s));
        db->open();
        execSql(*db, u"insert into T values (1)"_s);
        QCOMPARE(mode(QString()), 0700);
        for (const QString& name : {u"/master.db"_s, u"/site1.db"_s})
            QVERIFY2(mode(name) == 0600, qPrintable(u"%1: %2"_s.arg(name).arg(mode(name), 0, 8)));
    }
}

void tst_Engine::createDatabaseAfterACutOffOne_data()
{
    QTest::addColumn<QString>("leftover"); // copied to site2.db, or written as named
    QTest::addColumn<bool>("inTheWay");
    QTest::newRow("a half-built file under the temporary name is no obstacle") << "building" << false;
    QTest::newRow("an empty database put in place but never registered is replaced") << "empty" << false;
    QTest::newRow("a database file holding tables is kept and in the way") << "tables" << true;
    QTest::newRow("a file that is no database of the engine is kept and in the way") << "foreign" << true;
}

void tst_Engine::createDatabaseAfterACutOffOne()
{
    QFETCH(QString, leftover);
    QFETCH(bool, inTheWay);
    const QString folder = m_fixture->path(u"data/SRV1/"_s);
    if (leftover == u"building"_s) {
        QFile half(folder + u"site2.db.building"_s);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(QByteArray(4096, 'x'));
    } else if (leftover == u"foreign"_s) {
        QFile other(folder + u"site2.db"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone's notes");
    } else {
        // A database made whole by the engine, as it stands the moment before master registers it.
        engine::admin::createDatabase(u"SRV1"_s, u"SPARE"_s);
        if (leftover == u"tables"_s)
            engine::admin::execute(u"SRV1"_s, u"SPARE"_s, u"create table T (A int)"_s);
        QVERIFY(QFile::copy(folder + u"spare.db"_s, folder + u"site2.db"_s));
    }
    const QString error = errorOf([] { engine::admin::createDatabase(u"SRV1"_s, u"SITE2"_s); });
    if (inTheWay) {
        QCOMPARE(error, u"Database 'SITE2' cannot be created: the file \"%1\" is in the way."_s.arg(
                            folder + u"site2.db"_s));
        QVERIFY(QFileInfo::exists(folder + u"site2.db"_s));
        return;
    }
    QCOMPARE(error, noEngineError);
    engine::admin::execute(u"SRV1"_s, u"SITE2"_s, u"create table T (A int) insert into T values (1)"_s);
    QCOMPARE(
        engine::admin::execute(u"SRV1"_s, u"SITE2"_s, u"select count(*) from T"_s).rows.value(0).value(0),
        QVariant(1));
    QVERIFY(!QFileInfo::exists(folder + u"site2.db.building"_s));
}

void tst_Engine::foldersMadeForAServerAreOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("folders above the data root are owner-only under umask 000") << 0;
    QTest::newRow("folders above the data root are owner-only under umask 022") << 022;
}

void tst_Engine::foldersMadeForAServerAreOwnerOnly()
{
    QFETCH(int, mask);
    const mode_t previous = ::umask(mode_t(mask));
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    m_fixture->writeConfig(EngineFixture::baseConfig().replace("DataRoot=data", "DataRoot=sub/deeper/data"));
    auto db = mssqlDatabase(u"dbFresh"_s,
                            EngineFixture::localParams(u"FRESH"_s, QString(), u"sa"_s, u"fresh-sa-pw"_s));
    db->open();
    for (const QString& folder :
         {u"sub"_s, u"sub/deeper"_s, u"sub/deeper/data"_s, u"sub/deeper/data/FRESH"_s}) {
        struct stat info
        {
        };
        QVERIFY(::stat(QFile::encodeName(m_fixture->path(folder)).constData(), &info) == 0);
        QVERIFY2((info.st_mode & 0777) == 0700,
                 qPrintable(u"%1: %2"_s.arg(folder).arg(info.st_mode & 0777, 0, 8)));
    }
}

namespace {

// Writes bytes over a file from an offset on, or cuts it to size when bytes are empty.
void damageFile(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (bytes.isEmpty()) {
        QVERIFY(file.resize(offset));
        return;
    }
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString cannotBeOpened(const QString& database, const QString& reason)
{
    return u"Database '%1' cannot be opened due to inaccessible files or insufficient memory or disk space. %2"_s
        .arg(database, reason);
}

QString badHeader(const QString& path, const QString& property)
{
    return u"The header for file '%1' is not a valid database file header. The %2 property is incorrect."_s
        .arg(path, property);
}

} // namespace

void tst_Engine::damagedDatabaseIsRefusedByName_data()
{
    QTest::addColumn<QString>("file"); // under data/SRV1
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message"); // %1: the file's path
    QTest::newRow("a database cut to nothing is refused, never opened empty")
        << "firmadb.db"
        << "empty" << cannotBeOpened(u"FIRMADB"_s, badHeader(u"%1"_s, u"FILE SIZE"_s));
    QTest::newRow("a database cut short after its first pages is refused")
        << "firmadb.db"
        << "cut" << cannotBeOpened(u"FIRMADB"_s, badHeader(u"%1"_s, u"FILE SIZE"_s));
    QTest::newRow("garbage in place of a database is refused")
        << "firmadb.db"
        << "garbage" << cannotBeOpened(u"FIRMADB"_s, badHeader(u"%1"_s, u"PageAudit"_s));
    QTest::newRow("a database whose pages are garbage fails naming it when read")
        << "firmadb.db"
        << "pages"
        << u"SQL Server detected a logical consistency-based I/O error in file '%1' of database 'FIRMADB'. "
           "The file is damaged: restore the database from a backup."_s;
    QTest::newRow("a folder in place of the database file is refused with the system's reason")
        << "firmadb.db"
        << "folder"
        << cannotBeOpened(u"FIRMADB"_s,
                          u"Unable to open the physical file \"%1\". Operating system error "_s +
                              QString::number(EISDIR) + u": \""_s + qt_error_string(EISDIR) + u"\"."_s);
    QTest::newRow("an empty master is refused, naming master")
        << "master.db"
        << "empty" << cannotBeOpened(u"master"_s, badHeader(u"%1"_s, u"FILE SIZE"_s));
    QTest::newRow("a database file of another kind is no master")
        << "master.db"
        << "foreign" << cannotBeOpened(u"master"_s, u"The file '%1' holds no master data of this server."_s);
}

void tst_Engine::damagedDatabaseIsRefusedByName()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    const QString path = m_fixture->path(u"data/SRV1/"_s + file);
    QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
    if (damage == u"empty"_s) {
        damageFile(path, 0, {});
    } else if (damage == u"cut"_s) {
        QVERIFY(QFileInfo(path).size() > 3 * 65536);
        damageFile(path, 2 * 65536, {});
    } else if (damage == u"garbage"_s) {
        damageFile(path, 0, QByteArray(8192, 'x'));
    } else if (damage == u"pages"_s) {
        damageFile(path, 65536, QByteArray(QFileInfo(path).size() - 65536, 'x'));
    } else if (damage == u"folder"_s) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (damage == u"foreign"_s) {
        QVERIFY(QFile::remove(path));
        engine::embedded::SqliteDb::open(path, true)->exec(u"CREATE TABLE notes (line TEXT)"_s);
    }
    const QFileInfo before(path);
    QFile content(path);
    const QByteArray bytes =
        before.isDir() || !content.open(QIODevice::ReadOnly) ? QByteArray() : content.readAll();
    content.close();
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    QCOMPARE(errorOf([&] {
                 db->open();
                 rowCount(*db, u"MODUL1"_s);
             }),
             message.arg(path));
    // The file is left as it was: a damaged database is never made into an empty one.
    QFile after(path);
    if (!before.isDir()) {
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }
}

void tst_Engine::readOnlyDatabaseIsReadNotWritten_data()
{
    QTest::addColumn<QString>("readOnly"); // under data/
    QTest::addColumn<bool>("writerHoldsWal");
    QTest::newRow("a database file marked read-only is read, and writing it names it")
        << "SRV1/firmadb.db" << false;
    QTest::newRow("a database in a read-only folder is read without making a journal") << "SRV1" << false;
    QTest::newRow("a reader in a read-only folder sees what the writer holding the WAL committed")
        << "SRV1" << true;
}

void tst_Engine::readOnlyDatabaseIsReadNotWritten()
{
    QFETCH(QString, readOnly);
    QFETCH(bool, writerHoldsWal);
    const QString path = m_fixture->path(u"data/"_s + readOnly);
    auto writer = mssqlDatabase(u"dbWriter"_s, EngineFixture::goodParams());
    execSql(*writer, u"insert into MODUL1 (VERSION) values ('1.0.0')"_s);
    if (!writerHoldsWal)
        writer->close();
    const QFile::Permissions rights = QFileInfo(path).permissions();
    QVERIFY(QFile::setPermissions(
        path, rights & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(path, rights); });
    const QStringList filesBefore = QDir(m_fixture->path(u"data/SRV1"_s)).entryList(QDir::Files);
    if (writerHoldsWal)
        execSql(*writer, u"insert into MODUL1 (VERSION) values ('1.0.1')"_s);

    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    QCOMPARE(errorOf([&] { QCOMPARE(rowCount(*db, u"MODUL1"_s), writerHoldsWal ? 2 : 1); }), noEngineError);
    const QString readOnlyText =
        u"Failed to update database \"FIRMADB\" because the database is read-only."_s;
    QCOMPARE(errorOf([&] { execSql(*db, u"insert into MODUL1 (VERSION) values ('2.0.0')"_s); }),
             readOnlyText);
    QCOMPARE(errorOf([&] {
                 Table t;
                 t.setDatabase(db.get());
                 t.setTableName(u"MODUL1"_s);
                 t.open();
                 t.append();
                 t.setField(u"VERSION"_s, u"2.0.1"_s);
                 t.post();
             }),
             readOnlyText);
    QCOMPARE(errorOf([&] { db->startTransaction(); }),
             u"Could not run BEGIN TRANSACTION in database 'FIRMADB' because the database is read-only."_s);
    QCOMPARE(rowCount(*db, u"MODUL1"_s), writerHoldsWal ? 2 : 1);
    // Where nobody may write the folder, reading leaves nothing behind.
    if (readOnly == u"SRV1"_s && !writerHoldsWal)
        QCOMPARE(QDir(m_fixture->path(u"data/SRV1"_s)).entryList(QDir::Files), filesBefore);
}

void tst_Engine::missingTableNamesIt_data()
{
    QTest::addColumn<bool>("asTable");
    QTest::newRow("query") << false;
    QTest::newRow("table") << true;
}

void tst_Engine::missingTableNamesIt()
{
    QFETCH(bool, asTable);
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    QString message;
    if (asTable) {
        Table t;
        t.setDatabaseName(u"dbYerelSQL"_s);
        t.setTableName(u"MODUL9"_s);
        message = errorOf([&] { t.open(); });
    } else {
        Query q;
        q.setDatabaseName(u"dbYerelSQL"_s);
        q.setSql({u"Select VERSION from  MODUL9"_s});
        message = errorOf([&] { q.open(); });
    }
    QCOMPARE(message, u"Invalid object name 'MODUL9'."_s);
}

void tst_Engine::queryOpensClosedConnection()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    QVERIFY(!db->isOpen());
    Query q;
    q.setDatabaseName(u"DBYERELSQL"_s);
    q.setSql({u"select 1 as ONE"_s});
    q.open();
    QVERIFY(db->isOpen());
    QCOMPARE(q.field(u"one"_s).asInteger(), 1);
}

void tst_Engine::queryOnUnreachableConnectionRaises()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s,
                            EngineFixture::localParams(u"SRV1"_s, u"FIRMADB"_s, u"KARVEXA"_s, u"x"_s));
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"Select VERSION from  MODUL1"_s});
    for (int attempt = 0; attempt < 2; ++attempt) {
        QCOMPARE(errorOf([&] { q.open(); }), u"Login failed for user 'KARVEXA'."_s);
        QVERIFY(!db->isOpen());
        QVERIFY(!q.isOpen());
    }
}

void tst_Engine::queryByAliasName()
{
    // No connection is named ECZ: the session connects through the alias of that name.
    Query q;
    q.setDatabaseName(u"ECZ"_s);
    q.setSql({u"select 7 as N"_s});
    q.open();
    QCOMPARE(q.field(u"N"_s).asInteger(), 7);
    Query unknown;
    unknown.setDatabaseName(u"NOSUCH"_s);
    unknown.setSql({u"select 1"_s});
    QCOMPARE(errorOf([&] { unknown.open(); }), u"'NOSUCH' adında bir bağlantı ya da takma ad (alias) yok."_s);
}

void tst_Engine::closingConnectionClosesItsQueries()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select 1 as A union all select 2"_s});
    q.open();
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    db->close();
    QVERIFY(!q.isOpen());
    QVERIFY(!t.isOpen());
    q.open(); // and the next use opens it again
    QVERIFY(db->isOpen());
}

void tst_Engine::namedParameters()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query insert;
    insert.setDatabase(db.get());
    insert.setSql({u"insert into MODUL1 (VERSION, TARIH)"_s, u"values (:ver, :Tarih)"_s});
    insert.setParam(u"VER"_s, u"2.1.15"_s);
    insert.setParam(u"tarih"_s, QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)));
    insert.execSql();
    Query select;
    select.setDatabase(db.get());
    select.setSql({u"select VERSION, TARIH from MODUL1 where VERSION = :v"_s});
    select.setParam(u"v"_s, u"2.1.15"_s);
    select.open();
    QVERIFY(!select.eof());
    QCOMPARE(select.field(u"VERSION"_s).asString(), u"2.1.15"_s);
    QCOMPARE(select.field(u"TARIH"_s).asDateTime(), QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)));
    select.close();
    select.setParam(u"v"_s, u"' or 1=1 --"_s);
    select.open();
    QVERIFY(select.eof());
    Query missing;
    missing.setDatabase(db.get());
    missing.setSql({u"select * from MODUL1 where VERSION = :unset"_s});
    QCOMPARE(errorOf([&] { missing.open(); }), u"No value for parameter 'unset'."_s);
}

void tst_Engine::emptyTableIsEof()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"Select VERSION,TARIH from MODUL1"_s});
    q.open();
    QVERIFY(q.eof());
    QVERIFY(q.field(u"VERSION"_s).isNull());
    QCOMPARE(q.field(u"VERSION"_s).asString(), QString());
    QVERIFY(!q.field(u"TARIH"_s).asDateTime().isValid());
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    QVERIFY(t.isEmpty());
    QVERIFY(t.eof());
}

void tst_Engine::fieldsAsTextIntegerDateTime()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select '42' as T, 17 as I, '2024-02-29 23:59:58' as D, '2024-03-01T01:02:03.004' as D2, "
              "NULL as N, 'abc' as BAD"_s});
    q.open();
    QCOMPARE(q.field(u"T"_s).asInteger(), 42);
    QCOMPARE(q.field(u"I"_s).asString(), u"17"_s);
    QCOMPARE(q.field(u"D"_s).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    QCOMPARE(q.field(u"D2"_s).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(1, 2, 3, 4)));
    QVERIFY(q.field(u"N"_s).isNull());
    QCOMPARE(q.field(u"N"_s).asInteger(), 0);
    QCOMPARE(errorOf([&] { q.field(u"BAD"_s).asInteger(); }),
             u"'abc' is not a valid integer value for field 'BAD'."_s);
    QCOMPARE(errorOf([&] { q.field(u"NOPE"_s); }), u"Field 'NOPE' not found."_s);
}

void tst_Engine::tableComponentStoresDateTimeAsSqlDoes()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    t.append();
    t.setField(u"VERSION"_s, u"A"_s);
    t.setField(u"TARIH"_s, QDateTime(QDate(2010, 6, 3), QTime(10, 20, 30, 2)));
    t.post();
    t.append();
    t.setField(u"VERSION"_s, u"B"_s);
    t.setField(u"TARIH"_s, u"20100603 10:20:30.003"_s);
    t.post();
    t.append();
    t.setField(u"VERSION"_s, u"C"_s);
    t.setField(u"TARIH"_s, u"2010-02-30"_s);
    QCOMPARE(errorOf([&] { t.post(); }),
             u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range "
             "value."_s);
    t.close();
    Query q;
    q.setDatabase(db.get());
    q.setSql(
        {u"insert into MODUL1 (VERSION, TARIH) values ('D', '2010-06-03 10:20:30.003')"_s,
         u"select count(*) as N, min(TARIH) as T from MODUL1 where TARIH = '2010-06-03T10:20:30.003'"_s});
    q.open();
    QCOMPARE(q.field(u"N"_s).asInteger(), 3);
    QCOMPARE(q.field(u"T"_s).asDateTime(), QDateTime(QDate(2010, 6, 3), QTime(10, 20, 30, 3)));
}

void tst_Engine::tableChangedByAnotherConnectionIsReadAgain()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"insert into MODUL1 (VERSION, TARIH) values ('1', '20100603')"_s});
    q.execSql();
    // The same name, now with a datetime where the connection knew a varchar.
    engine::admin::execute(u"SRV1"_s, u"FIRMADB"_s,
                           u"drop table MODUL1 create table MODUL1 (VERSION datetime, TARIH varchar(20))"_s);
    q.setSql({u"insert into MODUL1 (VERSION, TARIH) values ('20100604', '20100604')"_s,
              u"select VERSION, TARIH from MODUL1"_s});
    q.open();
    QCOMPARE(q.field(u"VERSION"_s).asString(), u"2010-06-04T00:00:00.000"_s);
    QCOMPARE(q.field(u"TARIH"_s).asString(), u"20100604"_s);
}

void tst_Engine::batchRunsEveryStatement()
{
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"insert into MODUL1 (VERSION) values ('1');"_s,
              u"insert into MODUL1 (VERSION) values ('2');"_s,
              u"select count(*) as N from MODUL1 -- both rows"_s});
    q.open();
    QCOMPARE(q.field(u"N"_s).asInteger(), 2);
}

void tst_Engine::aliasLookups()
{
    QVERIFY(Session::aliasExists(u"ZORV_TIC1"_s));
    QVERIFY(Session::aliasExists(u"zorv_tic1"_s));
    QVERIFY(!Session::aliasExists(u"ZORV_TIC2"_s));
    QCOMPARE(Session::aliasDriverName(u"ZORV_TIC1"_s), u"MSSQL"_s);
    QCOMPARE(Session::aliasDriverName(u"IBALIAS"_s), u"INTRBASE"_s);
    QCOMPARE(Session::aliasDriverName(u"ECZ"_s), u"PARADOX"_s);
    const QStringList params = Session::aliasParams(u"ZORV_TIC1"_s);
    QCOMPARE(params.value(1), u"SERVER NAME=SRV1"_s);
    QCOMPARE(params.value(1).mid(12), u"SRV1"_s);
    QCOMPARE(params.value(0), u"DATABASE NAME=FIRMADB"_s);
    QVERIFY(params.contains(u"USER NAME=KARVEXA"_s));
    QCOMPARE(Session::aliasParams(u"IBALIAS"_s), QStringList{u"USER NAME=KARVEXA"_s});
    QCOMPARE(errorOf([] { Session::aliasDriverName(u"ZORV_TIC2"_s); }),
             u"Alias 'ZORV_TIC2' is not defined in the database engine configuration."_s);
}

void tst_Engine::connectThroughAlias_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("ownParams");
    QTest::addColumn<QString>("message");
    const QString good = u"PASSWORD="_s + QString::fromLatin1(EngineFixture::loginPassword);
    QTest::newRow("own PASSWORD line overrides the alias's") << "ZORV_TIC1" << QStringList{good} << "";
    QTest::newRow("alias's own wrong password is used without one")
        << "ZORV_TIC1" << QStringList{} << u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("InterBase alias served by the embedded server") << "IBALIAS" << QStringList{good} << "";
    QTest::newRow("InterBase alias still checks the password")
        << "IBALIAS" << QStringList{u"PASSWORD=bad"_s} << u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("Paradox alias has no login") << "ECZ" << QStringList{} << "";
    QTest::newRow("unknown alias")
        << "NOSUCH" << QStringList{}
        << u"Alias 'NOSUCH' is not defined in the database engine configuration."_s;
}

void tst_Engine::connectThroughAlias()
{
    QFETCH(QString, alias);
    QFETCH(QStringList, ownParams);
    QFETCH(QString, message);
    Database db;
    db.setConnectionName(u"dbYerelSQL"_s);
    db.setAliasName(alias);
    db.params() = ownParams;
    if (message.isEmpty()) {
        db.open();
        QVERIFY(db.isOpen());
    } else {
        QCOMPARE(errorOf([&] { db.open(); }), message);
    }
}

void tst_Engine::engineVersion()
{
    QCOMPARE(Session::engineVersion(), quint16(1280));
}

void tst_Engine::missingOrBadConfiguration_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("pathSet");
    QTest::addColumn<bool>("unusable"); // alias lookups fail too
    QTest::addColumn<QString>("messageStart");
    const QString notInstalled = u"Veritabanı motoru kurulu değil"_s;
    const QString corrupt = u"Veritabanı motorunun ayar dosyası"_s;
    QTest::newRow("no configuration file set") << QByteArray() << false << true << notInstalled;
    QTest::newRow("configuration file missing") << QByteArray() << true << true << notInstalled;
    QTest::newRow("no Version in it")
        << QByteArray("[Engine]\nDataRoot=d\n") << true << false << notInstalled;
    QTest::newRow("Version out of range")
        << QByteArray("[Engine]\nVersion=70000\n") << true << true << corrupt;
    QTest::newRow("line without '='") << QByteArray("[Engine]\nVersion\n") << true << true << corrupt;
    QTest::newRow("unclosed section") << QByteArray("[Engine\nVersion=1\n") << true << true << corrupt;
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage", 12) << true << true << corrupt;
    QTest::newRow("alias without driver")
        << QByteArray("[Engine]\nVersion=1\n[Alias:A]\nParam=X=1\n") << true << true << corrupt;
}

void tst_Engine::missingOrBadConfiguration()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, pathSet);
    QFETCH(bool, unusable);
    QFETCH(QString, messageStart);
    const QString path = m_fixture->path(u"other.cfg"_s);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Session::setConfigurationFile(pathSet ? path : QString());
    const QString versionError = errorOf([] { Session::engineVersion(); });
    QVERIFY2(versionError.startsWith(messageStart), qPrintable(versionError));
    if (messageStart == u"Veritabanı motorunun ayar dosyası"_s)
        QVERIFY2(versionError.contains(u"bozuk (satır "_s), qPrintable(versionError));
    // Connections report a problem too, never succeed or crash.
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    QVERIFY(errorOf([&] { db->open(); }) != noEngineError);
    QCOMPARE(errorOf([] { Session::aliasExists(u"X"_s); }) != noEngineError, unusable);
}

void tst_Engine::corruptConfigurationNamesItsPathAsItIs()
{
    // A path is put into the message, never read as one of its placeholders.
    QVERIFY(QDir().mkdir(m_fixture->path(u"a%2b%3"_s)));
    const QString path = m_fixture->path(u"a%2b%3/engine.cfg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Engine]\nVersion\n");
    file.close();
    Session::setConfigurationFile(path);
    QCOMPARE(
        errorOf([] { Session::engineVersion(); }),
        u"Veritabanı motorunun ayar dosyası \"%1\" bozuk (satır 2: ANAHTAR=değer bekleniyor)."_s.arg(path));
}

void tst_Engine::failingPostLeavesNoRow_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("duplicate primary key") << "duplicate";
    QTest::newRow("required field missing") << "null";
    QTest::newRow("BLOB file removed after it was named") << "removed";
}

void tst_Engine::failingPostLeavesNoRow()
{
    QFETCH(QString, failure);
    auto db = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
    Query seed;
    seed.setDatabase(db.get());
    seed.setSql({u"insert into MODUL1 (VERSION, DATA) values ('1.0.0', 0x0102)"_s});
    seed.execSql();

    const QString archive = m_fixture->path(u"MODUL1.tmp"_s);
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300 * 1024, 'r'));
    }
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    t.append();
    if (failure != u"null"_s)
        t.setField(u"VERSION"_s, failure == u"duplicate"_s ? u"1.0.0"_s : u"2.0.0"_s);
    t.setField(u"TARIH"_s, QDateTime::currentDateTime());
    t.loadBlobFromFile(u"DATA"_s, archive);
    // The file keeps its size but is gone: opened at post, it fails then.
    if (failure == u"removed"_s)
        QVERIFY(QFile::remove(archive));
    QVERIFY(errorOf([&] { t.post(); }) != noEngineError);
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 1);
    Query check;
    check.setDatabase(db.get());
    check.setSql({u"select VERSION, datalength(DATA) as L from MODUL1"_s});
    check.open();
    QCOMPARE(check.field(u"VERSION"_s).asString(), u"1.0.0"_s);
    QCOMPARE(check.field(u"L"_s).asInteger(), 2);
    QVERIFY(!db->inTransaction());
}

void tst_Engine::storeFailingMidwayLeavesNoPart_data()
{
    QTest::addColumn<bool>("callersTransaction");
    QTest::newRow("inside the caller's transaction") << true;
    QTest::newRow("on its own") << false;
}

void tst_Engine::storeFailingMidwayLeavesNoPart()
{
    QFETCH(bool, callersTransaction);
    auto db = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
    Query seed;
    seed.setDatabase(db.get());
    seed.setSql({u"insert into MODUL1 (VERSION, DATA) values ('1.0.0', 0x0102)"_s});
    seed.execSql();
    if (callersTransaction)
        db->startTransaction();

    // The row is in, its archive streaming, when the source ends before the announced size.
    QByteArray shortArchive(200 * 1024, 'a');
    QBuffer source(&shortArchive);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QList<engine::NewFieldValue> row{{u"VERSION"_s, u"2.0.0"_s, nullptr, 0},
                                           {u"DATA"_s, QVariant(), &source, 300 * 1024}};
    QVERIFY(errorOf([&] { db->backend().insertRecord(u"MODUL1"_s, row); }) != noEngineError);
    QCOMPARE(db->inTransaction(), callersTransaction);
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 1);

    // The connection and the transaction stay usable: the same record goes in whole.
    QBuffer whole(&shortArchive);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    db->backend().insertRecord(u"MODUL1"_s, {{u"VERSION"_s, u"2.0.0"_s, nullptr, 0},
                                             {u"DATA"_s, QVariant(), &whole, shortArchive.size()}});
    if (callersTransaction)
        db->commit();
    Query check;
    check.setDatabase(db.get());
    check.setSql({u"select VERSION, datalength(DATA) as L from MODUL1 order by VERSION"_s});
    check.open();
    QCOMPARE(check.field(u"VERSION"_s).asString(), u"1.0.0"_s);
    check.next();
    QCOMPARE(check.field(u"VERSION"_s).asString(), u"2.0.0"_s);
    QCOMPARE(check.field(u"L"_s).asInteger(), shortArchive.size());
}

void tst_Engine::rolledBackTransactionKeepsPreviousRow()
{
    auto db = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"insert into MODUL1 (VERSION, TARIH) values ('1.0.0', '2020-01-01T00:00:00.000')"_s});
    q.execSql();

    db->startTransaction();
    q.setSql({u"Delete From MODUL1"_s});
    q.execSql();
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    t.append();
    t.setField(u"VERSION"_s, u"2.0.0"_s);
    t.post();
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 1);
    db->rollback();

    Query check;
    check.setDatabase(db.get());
    check.setSql({u"Select VERSION,TARIH from MODUL1"_s});
    check.open();
    QCOMPARE(check.field(u"VERSION"_s).asString(), u"1.0.0"_s);
    QCOMPARE(check.field(u"TARIH"_s).asDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    check.next();
    QVERIFY(check.eof());
}

void tst_Engine::twoStoresAtOnceBothLand_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("a store waits for the other connection's store to end") << false;
    QTest::newRow("a store that read before writing holds the lock, and the other waits") << true;
}

void tst_Engine::twoStoresAtOnceBothLand()
{
    // The other store runs as another computer's updater would: its own connection to the same file, in a
    // thread of its own, begun as the engine begins a store.
    QFETCH(bool, readFirst);
    using namespace std::chrono_literals;
    const QString file = m_fixture->path(u"data/SRV1/firmadb.db"_s);
    std::promise<void> locked;
    std::promise<QString> otherResult;
    std::future<QString> otherDone = otherResult.get_future();
    const auto otherStore = [&] {
        return std::thread([&] {
            try {
                auto db = engine::embedded::SqliteDb::open(file, false);
                db->exec(engine::embedded::beginWriting());
                db->exec(u"DELETE FROM MODUL1; INSERT INTO MODUL1 (VERSION) VALUES ('9.9.9')"_s);
                locked.set_value();
                std::this_thread::sleep_for(300ms);
                db->exec(u"COMMIT"_s);
                otherResult.set_value(QString());
            } catch (const EngineError& e) {
                locked.set_value();
                otherResult.set_value(e.message());
            }
        });
    };
    auto writer = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
    writer->open();
    std::thread other;
    if (!readFirst) {
        // The other store holds the lock first; this one begins while it is held.
        other = otherStore();
        locked.get_future().wait();
    }
    const auto started = std::chrono::steady_clock::now();
    const QString error = errorOf([&] {
        writer->startTransaction();
        if (readFirst) {
            QCOMPARE(rowCount(*writer, u"MODUL1"_s), 0);
            // The other store tries now and must wait for this one.
            other = otherStore();
            std::this_thread::sleep_for(300ms);
        }
        Query qrySil;
        qrySil.setDatabase(writer.get());
        qrySil.setSql({u"Delete From MODUL1"_s});
        qrySil.execSql();
        Table t;
        t.setDatabase(writer.get());
        t.setTableName(u"MODUL1"_s);
        t.open();
        t.append();
        t.setField(u"VERSION"_s, u"1.1.0"_s);
        t.post();
        writer->commit();
    });
    if (!other.joinable())
        QFAIL(qPrintable(error));
    other.join();
    QCOMPARE(error, noEngineError);
    QCOMPARE(otherDone.get(), QString());
    if (!readFirst)
        QVERIFY(std::chrono::steady_clock::now() - started >= 250ms);
    // The later of the two stores holds the table.
    Query q;
    q.setDatabase(writer.get());
    q.setSql({u"select VERSION from MODUL1"_s});
    q.open();
    QCOMPARE(q.field(u"VERSION"_s).asString(), readFirst ? u"9.9.9"_s : u"1.1.0"_s);
    q.next();
    QVERIFY(q.eof());
}

void tst_Engine::committedReplacementHoldsOneRow()
{
    // The reading connection keeps its query open while the other one replaces the row.
    auto reader = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    auto writer = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
    Query seed;
    seed.setDatabase(writer.get());
    seed.setSql({u"insert into MODUL1 (VERSION) values ('1.0.0')"_s});
    seed.execSql();
    Query qryGuncel;
    qryGuncel.setDatabase(reader.get());
    qryGuncel.setSql({u"Select VERSION from  MODUL1"_s});
    qryGuncel.open();

    writer->startTransaction();
    Query qrySil;
    qrySil.setDatabase(writer.get());
    qrySil.setSql({u"Delete From MODUL1"_s});
    qrySil.execSql();
    Table t;
    t.setDatabase(writer.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    t.append();
    t.setField(u"VERSION"_s, u"1.1.0"_s);
    t.setField(u"TARIH"_s, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    t.post();
    QCOMPARE(t.field(u"VERSION"_s).asString(), u"1.1.0"_s);
    writer->commit();

    qryGuncel.close();
    qryGuncel.open();
    QCOMPARE(qryGuncel.field(u"VERSION"_s).asString(), u"1.1.0"_s);
    QCOMPARE(rowCount(*reader, u"MODUL1"_s), 1);

    // The writer's table stays open on its posted row; the reader commits a change in between. The writer's
    // next store must still go through: an open cursor on a last row holds no stale snapshot.
    Query readerWrite;
    readerWrite.setDatabase(reader.get());
    readerWrite.setSql({u"update MODUL1 set VERSION = '1.1.1'"_s});
    readerWrite.execSql();
    writer->startTransaction();
    qrySil.execSql();
    writer->commit();
    QCOMPARE(rowCount(*reader, u"MODUL1"_s), 0);
}

void tst_Engine::packTable()
{
    engine::admin::execute(u"SRV1"_s, u"ECZDB"_s, u"create table FIRMALAR (MAXKULSAY integer)"_s);
    Session::packTable(u"ECZ"_s, u"FIRMALAR"_s);
    QCOMPARE(errorOf([] { Session::packTable(u"ECZ"_s, u"NOPE"_s); }), u"Invalid object name 'NOPE'."_s);
}

void tst_Engine::storedProcPlumbing()
{
    auto db = mssqlDatabase(u"dbFirma"_s, EngineFixture::goodParams());
    engine::StoredProc proc;
    proc.setDatabaseName(u"dbFirma"_s);
    proc.setStoredProcName(u"dbo.sp_nothing"_s);
    proc.setParam(u"@loginame"_s, u"X"_s);
    proc.prepare();
    QVERIFY(db->isOpen());
    QCOMPARE(errorOf([&] { proc.execProc(); }), u"Could not find stored procedure 'dbo.sp_nothing'."_s);
}

void tst_Engine::duplicateConnectionNameRefused()
{
    auto first = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Database second;
    QCOMPARE(errorOf([&] { second.setConnectionName(u"DBYERELSQL"_s); }),
             u"Duplicate connection name 'DBYERELSQL'."_s);
    first.reset();
    second.setConnectionName(u"DBYERELSQL"_s);
    QCOMPARE(Session::findDatabase(u"dbyerelsql"_s), &second);
}

QTEST_GUILESS_MAIN(tst_Engine)
#include "tst_engine.moc"
