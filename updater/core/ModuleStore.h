#pragma once

#include "Versions.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class StatusSink;

namespace engine {
class Database;
class Query;
class Table;
} // namespace engine

// The module tables: the connections to the site's local database and to a central server, a module's
// version in its table, an archive stored from TEMP as the single row of its module table, and an archive
// copied from a table to TEMP.
class ModuleStore : public QObject
{
public:
    explicit ModuleStore(QObject* parent = nullptr);
    ~ModuleStore() override;

    // The store of the running update (the first one made and still alive), if any.
    static ModuleStore* current();

    engine::Database* dbYerelSQL = nullptr;
    engine::Database* dbTempToYerelSQL = nullptr;
    engine::Database* dbUzakSQL = nullptr;
    engine::Query* qryGuncel = nullptr;
    engine::Query* qrySqlVer = nullptr;
    engine::Query* qrySil = nullptr;
    engine::Table* tblTempToYerelSql = nullptr;
    engine::Table* tblUzakSQLToTemp = nullptr;
    engine::Table* tblPack = nullptr;

    // Binds the connection to the site's local database and opens it; a failed open warns and requests the
    // end of the program.
    static void YerelSQLParametreBaglan(engine::Database& Database);
    // Binds the connection to the central server and opens it; a failed open is silent (see the definition).
    static void MerkezSQLParametreBaglan(engine::Database& Database);
    static void SorguOlustur(engine::Query& Query, const QString& ModuleName);
    static void VersiyonBulSQL(engine::Query& Query, const QString& ModuleName, TVersionTarih& Result);
    // The module's version in its local table, control characters trimmed; empty when it holds no row.
    // Engine errors reach the caller.
    QString tableVersion(const QString& ModuleName);
    // The versions of all modules of the edition in the tables behind the connection ("0" where unreadable).
    QList<TVersionTarih> moduleVersions(engine::Database& Database);

    // Stores the module's archive in TEMP as the single row of its table; false, the table unchanged, when it
    // could not (logged, unless the end of the program was requested meanwhile). status, when given, shows
    // the step.
    bool TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                        const QString& ModuleName, StatusSink* status);
    static void ParadoxPack(engine::Table& Table);

    // Writes the archive of the module's table into Folder + ModuleName + ".tmp"; an empty table writes
    // nothing; failures are logged.
    static void TempeYukle(engine::Table& Table, const QString& Folder, const QString& ModuleName,
                           StatusSink& status);
    // The central copy of one module: its central row's archive into Folder + ModuleName + ".tmp". False
    // when the row is gone; engine errors reach the caller.
    bool copyCentralToTemp(const QString& ModuleName, const QString& Folder, StatusSink* status);

    // Deletes every row of the module's table (the clean-up); engine errors reach the caller.
    static void deleteRows(engine::Query& Query, const QString& ModuleName);

    // Closes the central and the local connection once the archives are stored.
    void closeConnections();
};

// The SQL Server host of the site's main computer; requests the end of the program when it is missing.
QString YerelServerAdiBul();
