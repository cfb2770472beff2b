#pragma once

#include "engine/query.h"
#include "engine/storedproc.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace engine {
class Database;
}

// The wizard's creation of the site on its SQL Server: the company database with its company table, the
// product login with its default language and server roles, one version table per module and, for the edition
// that has them, its application tables. Its query and stored-procedure components run on the wizard's
// connection; each result is reported as one line.
class CompanyDatabase : public QObject
{
public:
    using Report = std::function<void(const QString&)>;

    CompanyDatabase(engine::Database* connection, Report report, QObject* parent = nullptr);

    // Creates what is missing for the selected edition. Errors of the database, the login and the application
    // tables are reported as lines; the first failing module table raises its error, and nothing after it
    // runs.
    void CreateCompanyDatabase();
    // Creates the login, or gives an existing one its language, then grants it the eight server roles. Raises
    // the first error; what was done before it stays.
    void SetupSqlLogin(const QString& loginName);
    void GrantServerRole(const QString& loginName, const QString& roleName);
    // Runs the script's batches in order through Query1; the first failing batch raises, the rest stay unrun.
    void RunScriptBatches(engine::Query& script);

    engine::Query* const QCreateFirmaDB;
    engine::Query* const QCreateFirmalar;
    engine::Query* const QCreateModulGun;
    engine::Query* const QUserBul;
    engine::Query* const QDilBul;
    engine::Query* const QTovra;
    engine::Query* const Query1;
    engine::StoredProc* const StoredProcAdLog;
    engine::StoredProc* const StoredProcDil;
    engine::StoredProc* const StoredPrAdSvrRol;

private:
    QString serverLanguage();
    // Makes the database current on the connection, outside any transaction: not every server can switch
    // databases inside one.
    void useDatabase(const QString& name);
    // Runs the batch in a transaction of its own: committed whole, or rolled back and its error raised.
    void execAsOneUnit(engine::Query& batch);

    engine::Database* m_connection;
    Report m_report;
};
