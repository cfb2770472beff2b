#include "ModuleStore.h"

#include "Feedback.h"
#include "StatusSink.h"
#include "TempArchives.h"
#include "Texts.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "app/SiteSettings.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include <QCoreApplication>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

ModuleStore* running = nullptr;

QString reasonOf(const std::exception& e)
{
    if (const auto* engineError = dynamic_cast<const engine::EngineError*>(&e))
        return engineError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

ModuleStore::ModuleStore(QObject* parent) : QObject(parent)
{
    const auto connection = [this](const QString& name) {
        auto* database = new engine::Database(this);
        database->setObjectName(name);
        database->setConnectionName(name);
        database->setDriverName(u"MSSQL"_s);
        database->setLoginPrompt(false);
        return database;
    };
    dbYerelSQL = connection(u"dbYerelSQL"_s);
    dbTempToYerelSQL = connection(u"dbTempToYerelSQL"_s);
    dbUzakSQL = connection(u"dbUzakSQL"_s);

    const auto query = [this](const QString& name, engine::Database* database) {
        auto* q = new engine::Query(this);
        q->setObjectName(name);
        q->setDatabase(database);
        return q;
    };
    qryGuncel = query(u"qryGuncel"_s, dbYerelSQL);
    qrySqlVer = query(u"qrySqlVer"_s, dbYerelSQL);
    qrySil = query(u"qrySil"_s, dbTempToYerelSQL);

    tblTempToYerelSql = new engine::Table(this);
    tblTempToYerelSql->setObjectName(u"tblTempToYerelSql"_s);
    tblTempToYerelSql->setDatabase(dbTempToYerelSQL);
    tblUzakSQLToTemp = new engine::Table(this);
    tblUzakSQLToTemp->setObjectName(u"tblUzakSQLToTemp"_s);
    tblUzakSQLToTemp->setDatabase(dbUzakSQL);
    tblPack = new engine::Table(this);
    tblPack->setObjectName(u"tblPack"_s);
    tblPack->setDatabaseName(u"ECZ"_s);
    tblPack->setTableName(u"HADRUS0.DB"_s);

    if (!running)
        running = this;
}

ModuleStore::~ModuleStore()
{
    if (running == this)
        running = nullptr;
}

ModuleStore* ModuleStore::current()
{
    return running;
}

void ModuleStore::YerelSQLParametreBaglan(engine::Database& Database)
{
    const EditionRecord& r = edition();
    if (r.DbDriver == u"MSSQL"_s) {
        Database.close();
        Database.params().clear();
        Database.params() << u"SERVER NAME="_s + r.LocalServerName << u"DATABASE NAME="_s + r.LocalDatabase
                          << u"USER NAME="_s + r.LocalUserName << u"PASSWORD="_s + r.LocalPassword
                          << u"BLOB SIZE=8192"_s << u"BLOBS TO CACHE=16"_s;
        Database.setLoginPrompt(false);
    } else if (r.DbDriver == u"INTERBASE"_s) {
        Database.close();
        Database.params().clear();
        Database.setAliasName(r.LocalDatabase);
        Database.params() << u"PASSWORD="_s + r.LocalPassword;
        Database.setLoginPrompt(false);
    } else if (r.DbDriver == u"PARADOX"_s) {
        Database.close();
        Database.params().clear();
        Database.setAliasName(r.LocalDatabase);
    }
    if (Database.isOpen())
        return;
    try {
        Database.open();
    } catch (const engine::EngineError& failure) {
        // The warning names no cause: the engine's own message in the log window tells the site why.
        WriteLog(failure.message());
        // A missing password setting is the likely cause: say so, naming the setting and the file.
        const QString passwordKey =
            r.DbDriver == u"MSSQL"_s ? siteKeys::sqlLoginPassword() : siteKeys::interBasePassword();
        if (r.DbDriver != u"PARADOX"_s && !app::siteSettings().has(passwordKey)) {
            try {
                app::siteSettings().require(passwordKey);
            } catch (const std::exception& e) {
                app::warning(QString::fromStdString(e.what()));
            }
        }
        app::warning(texts::localDbUnreachable());
        app::application().terminate();
    }
}

void ModuleStore::MerkezSQLParametreBaglan(engine::Database& Database)
{
    const EditionRecord& r = edition();
    Database.close();
    Database.params().clear();
    Database.params() << u"SERVER NAME="_s + r.CentralServerName << u"DATABASE NAME="_s + r.CentralDatabase
                      << u"USER NAME="_s + r.CentralUserName << u"PASSWORD="_s + r.CentralPassword;
    Database.setLoginPrompt(false);
    if (Database.isOpen())
        return;
    try {
        Database.open();
    } catch (const engine::EngineError&) {
        // No message: a central server out of reach just has nothing newer. Every later read on this
        // connection opens it again with these same parameters (there is no login dialog to ask for others),
        // and a read that still fails finds the version "0".
        Database.setLoginPrompt(true);
    }
}

void ModuleStore::SorguOlustur(engine::Query& Query, const QString& ModuleName)
{
    Query.close();
    Query.sql().clear();
    Query.sql() << u"Select VERSION from  "_s + ModuleName;
    Query.open();
}

void ModuleStore::VersiyonBulSQL(engine::Query& Query, const QString& ModuleName, TVersionTarih& Result)
{
    Query.close();
    Query.sql().clear();
    Query.sql() << u"Select VERSION,TARIH from "_s + ModuleName;
    try {
        Query.open();
        if (Query.eof()) {
            Result.Version = QString();
            Result.Tarih = QDateTime();
        } else {
            Result.Version = Query.field(u"VERSION"_s).asString();
            Result.Tarih = Query.field(u"TARIH"_s).asDateTime();
        }
        if (Result.Version.isEmpty())
            Result.Version = u"0"_s;
    } catch (const std::exception&) {
        // An unreadable table is a module without a version; the date keeps what it had.
        Result.Version = u"0"_s;
    }
}

bool ModuleStore::TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                                 const QString& ModuleName, StatusSink* status)
{
    const QString archive = tempArchivePath(ModuleName);
    engine::Database& database = *dbTempToYerelSQL;
    const auto discard = [this, &database] {
        tblTempToYerelSql->close(); // discards a record that was not posted
        if (database.inTransaction()) {
            try {
                database.rollback();
            } catch (const std::exception&) {
                // The connection is gone, and with it the unfinished work.
            }
        }
    };
    try {
        // The delete and the new row are one unit of work: a failure while storing keeps the previous
        // release, which may be the site's only copy of it.
        database.startTransaction();
        Query.close();
        Query.sql().clear();
        Query.sql() << u"Delete From "_s + ModuleName;
        Query.execSql();

        tblTempToYerelSql->close();
        tblTempToYerelSql->setTableName(ModuleName);
        tblTempToYerelSql->open();
        tblTempToYerelSql->append();
        tblTempToYerelSql->setField(u"VERSION"_s, Version);
        // A release without a date is stored with the zero date, 30.12.1899, as other readers of the table
        // expect.
        tblTempToYerelSql->setField(u"TARIH"_s,
                                    Date.isValid() ? Date : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        tblTempToYerelSql->loadBlobFromFile(u"DATA"_s, archive);
        if (status)
            status->showStatus(ModuleName + texts::moduleStoring());
        QCoreApplication::processEvents();
        // A cancel confirmed while the label painted ends the program before the new row is posted: the
        // delete goes back with the rest, so the table keeps its previous release rather than none.
        if (app::application().terminated()) {
            discard();
            return false;
        }
        tblTempToYerelSql->post();
        database.commit();
    } catch (const std::exception& e) {
        discard();
        // The engine's reason (a lock that was not granted in time, a full disk) tells the site what to mend.
        WriteLog(ModuleName + texts::logStoreFailedBecause().arg(reasonOf(e)));
        return false;
    }
    // Packing rewrites the whole table and cannot run inside the transaction, so it follows the commit.
    if (edition().DbDriver == u"PARADOX"_s) {
        try {
            tblPack->close();
            tblPack->setTableName(ModuleName);
            ParadoxPack(*tblPack);
        } catch (const std::exception&) {
            // A failed pack only leaves space unreclaimed; the new row is written.
        }
    }
    return true;
}

void ModuleStore::ParadoxPack(engine::Table& Table)
{
    Table.open(); // a missing table raises here
    Table.close();
    engine::Session::packTable(Table.databaseName(), Table.tableName());
    Table.open();
}

QString YerelServerAdiBul()
{
    const EditionRecord& r = edition();
    if (r.DbDriver != u"MSSQL"_s)
        return QString();
    if (r.EditionKey == u"VELKAM"_s)
        return app::siteSettings().value(siteKeys::velkamServerHost());
    if (r.EditionKey == u"DRALIXM"_s)
        return app::siteSettings().value(siteKeys::dralixmServerHost());
    const app::IniFile ini(app::programFolderFile(r.ProductIniFile));
    const QString serverName = ini.readString(u"SERVER"_s, u"ServerAdi"_s, QString());
    if (serverName.isEmpty()) {
        app::warning(r.ProductIniFile + texts::noServerName());
        app::application().terminate();
    }
    return serverName;
}

QString ModuleStore::tableVersion(const QString& ModuleName)
{
    SorguOlustur(*qryGuncel, ModuleName);
    return qryGuncel->eof() ? QString() : trimControls(qryGuncel->field(u"VERSION"_s).asString());
}

QList<TVersionTarih> ModuleStore::moduleVersions(engine::Database& Database)
{
    const EditionRecord& r = edition();
    qrySqlVer->close();
    qrySqlVer->setDatabase(&Database);
    QList<TVersionTarih> versions(r.ModuleCount);
    for (int i = 0; i < r.ModuleCount; ++i)
        VersiyonBulSQL(*qrySqlVer, r.ModuleNames[i], versions[i]);
    return versions;
}

void ModuleStore::TempeYukle(engine::Table& Table, const QString& Folder, const QString& ModuleName,
                             StatusSink& status)
{
    try {
        Table.close();
        Table.setTableName(ModuleName);
        Table.open();
        status.showStatus(ModuleName + texts::moduleLoading());
        QCoreApplication::processEvents();
        if (!Table.isEmpty())
            Table.saveBlobToFile(u"DATA"_s, tempArchiveIn(Folder, ModuleName));
        Table.close();
        status.hideStatus();
    } catch (const std::exception&) {
        status.hideStatus();
        WriteLog(ModuleName + texts::logCopyFailed());
    }
}

bool ModuleStore::copyCentralToTemp(const QString& ModuleName, const QString& Folder, StatusSink* status)
{
    tblUzakSQLToTemp->close();
    tblUzakSQLToTemp->setTableName(ModuleName);
    tblUzakSQLToTemp->open();
    if (status)
        status->showStatus(ModuleName + texts::moduleLoading());
    // A row gone since its version was read leaves nothing to store; a file left in TEMP by an earlier run
    // must never be stored under the central version, and the store would first delete the local row.
    const bool copied = !tblUzakSQLToTemp->isEmpty();
    if (copied)
        tblUzakSQLToTemp->saveBlobToFile(u"DATA"_s, tempArchiveIn(Folder, ModuleName));
    QCoreApplication::processEvents(); // the form repaints, and "&Vazgeç" can be pressed here
    tblUzakSQLToTemp->close();
    return copied;
}

void ModuleStore::deleteRows(engine::Query& Query, const QString& ModuleName)
{
    Query.close();
    Query.sql().clear();
    Query.sql() << u"DELETE FROM "_s + ModuleName;
    Query.execSql();
}

void ModuleStore::closeConnections()
{
    dbUzakSQL->close();
    dbYerelSQL->close();
}
