#include "CompanyDatabase.h"

#include "CompanyStatements.h"
#include "ScriptBatches.h"
#include "Texts.h"

#include "genel.h"

#include "app/SiteKeys.h"
#include "app/SiteSettings.h"
#include "engine/database.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString errorText(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

template <typename Component>
Component* component(QObject* owner, engine::Database* connection, const QString& name)
{
    auto* made = new Component(owner);
    made->setObjectName(name);
    made->setDatabase(connection);
    return made;
}

engine::Query* query(QObject* owner, engine::Database* connection, const QString& name,
                     const QStringList& lines)
{
    auto* made = component<engine::Query>(owner, connection, name);
    made->setSql(lines);
    return made;
}

engine::StoredProc* storedProc(QObject* owner, engine::Database* connection, const QString& name,
                               const QString& procedure)
{
    auto* made = component<engine::StoredProc>(owner, connection, name);
    made->setStoredProcName(procedure);
    return made;
}

} // namespace

CompanyDatabase::CompanyDatabase(engine::Database* connection, Report report, QObject* parent)
    : QObject(parent),
      QCreateFirmaDB(query(this, connection, u"QCreateFirmaDB"_s, companyStatements::QCreateFirmaDB())),
      QCreateFirmalar(query(this, connection, u"QCreateFirmalar"_s, companyStatements::QCreateFirmalar())),
      QCreateModulGun(query(this, connection, u"QCreateModulGun"_s, companyStatements::QCreateModulGun())),
      QUserBul(query(this, connection, u"QUserBul"_s, companyStatements::QUserBul())),
      QDilBul(query(this, connection, u"QDilBul"_s, companyStatements::QDilBul())),
      QTovra(query(this, connection, u"QTovra"_s, companyStatements::QTovra())),
      Query1(query(this, connection, u"Query1"_s, {})),
      StoredProcAdLog(storedProc(this, connection, u"StoredProcAdLog"_s, u"dbo.sp_addlogin"_s)),
      StoredProcDil(storedProc(this, connection, u"StoredProcDil"_s, u"dbo.sp_defaultlanguage"_s)),
      StoredPrAdSvrRol(storedProc(this, connection, u"StoredPrAdSvrRol"_s, u"dbo.sp_addsrvrolemember"_s)),
      m_connection(connection), m_report(std::move(report))
{}

void CompanyDatabase::CreateCompanyDatabase()
{
    const EditionRecord& site = edition();
    try {
        QCreateFirmaDB->setParam(u"FirmaDB"_s, site.EditionDatabase);
        QCreateFirmaDB->sql()[companyStatements::firmaDbCreateLine] =
            u" CREATE DATABASE "_s + site.EditionDatabase;
        QCreateFirmaDB->execSql();
        QCreateFirmalar->sql()[companyStatements::useDatabaseLine] = u"USE "_s + site.EditionDatabase;
        useDatabase(site.EditionDatabase);
        execAsOneUnit(*QCreateFirmalar);
    } catch (const std::exception& e) {
        m_report(texts::caughtError(errorText(e)));
    }

    try {
        SetupSqlLogin(SqlLoginName());
    } catch (const std::exception& e) {
        m_report(texts::caughtError(errorText(e)));
    }

    // Not guarded: the first module table that cannot be made ends the whole step, and its caller's.
    QCreateModulGun->sql()[companyStatements::useDatabaseLine] = u"USE "_s + site.EditionDatabase;
    if (site.ModuleCount > 0)
        useDatabase(site.EditionDatabase);
    for (int32_t j = 1; j <= site.ModuleCount; ++j) {
        const QString& name = site.ModuleNames.at(std::size_t(j));
        QCreateModulGun->setParam(u"Modul"_s, name);
        const QString table = u"[dbo].["_s + name + u"]"_s;
        QCreateModulGun->sql()[companyStatements::moduleTableLine] = table;
        QCreateModulGun->sql()[companyStatements::moduleAlterTableLine] = table;
        QCreateModulGun->sql()[companyStatements::moduleKeyLine] = u"[PK_"_s + name + u"]"_s;
        execAsOneUnit(*QCreateModulGun);
        m_report(texts::tableCreated(name));
    }

    if (site.EditionIndex != 18)
        return;
    try {
        // The administrator's initial password is bound as a value, never written into the script's text.
        Query1->clearParams();
        Query1->setParam(siteKeys::rightsAdminPassword(),
                         app::siteSettings().require(siteKeys::rightsAdminPassword()));
        RunScriptBatches(*QTovra);
        Query1->clearParams();
        m_report(texts::tablesCreated());
    } catch (const std::exception& e) {
        Query1->clearParams();
        m_report(texts::tablesError(errorText(e)));
    }
}

void CompanyDatabase::SetupSqlLogin(const QString& loginName)
{
    QUserBul->setParam(u"Uadi"_s, loginName);
    QUserBul->open();
    const bool exists = QUserBul->field(u"VAR"_s).asInteger() > 0;
    if (exists)
        m_report(texts::sqlLoginExists(loginName));
    QUserBul->close();

    const QString language = serverLanguage();
    if (!exists) {
        // The password stays in the component only as long as the call needs it, also when the call fails.
        struct ForgetPassword
        {
            engine::StoredProc* proc;
            ~ForgetPassword() { proc->clearParams(); }
        } forget{StoredProcAdLog};
        StoredProcAdLog->clearParams();
        StoredProcAdLog->setParam(u"@loginame"_s, loginName);
        StoredProcAdLog->setParam(u"@passwd"_s, SqlLoginPassword());
        StoredProcAdLog->setParam(u"@defdb"_s, u"master"_s);
        StoredProcAdLog->setParam(u"@deflanguage"_s, language);
        StoredProcAdLog->prepare();
        StoredProcAdLog->execProc();
        StoredProcAdLog->close();
        m_report(texts::sqlLoginOpened(loginName));
    } else {
        StoredProcDil->setParam(u"@loginame"_s, loginName);
        StoredProcDil->setParam(u"@language"_s, language);
        StoredProcDil->prepare();
        StoredProcDil->execProc();
        StoredProcDil->close();
    }

    for (const QString& role : {u"sysadmin"_s, u"diskadmin"_s, u"dbcreator"_s, u"securityadmin"_s,
                                u"serveradmin"_s, u"setupadmin"_s, u"processadmin"_s, u"bulkadmin"_s})
        GrantServerRole(loginName, role);
}

void CompanyDatabase::GrantServerRole(const QString& loginName, const QString& roleName)
{
    StoredPrAdSvrRol->setParam(u"@loginame"_s, loginName);
    StoredPrAdSvrRol->setParam(u"@rolename"_s, roleName);
    StoredPrAdSvrRol->prepare();
    StoredPrAdSvrRol->execProc();
    StoredPrAdSvrRol->close();
    m_report(texts::roleGranted(loginName, roleName));
}

void CompanyDatabase::RunScriptBatches(engine::Query& script)
{
    Query1->sql().clear();
    for (const QStringList& batch : scriptBatches(script.sql())) {
        Query1->sql() = batch;
        execAsOneUnit(*Query1);
        Query1->sql().clear();
    }
}

void CompanyDatabase::useDatabase(const QString& name)
{
    engine::Query use;
    use.setDatabase(m_connection);
    use.setSql({u"USE "_s + name});
    use.execSql();
}

// A batch makes a table together with its key, defaults and indexes. As one transaction it leaves nothing
// when it is cut off (the wizard killed, a statement failing), so the next run finds the table missing and
// makes it whole instead of skipping a table without its key.
void CompanyDatabase::execAsOneUnit(engine::Query& batch)
{
    m_connection->startTransaction();
    try {
        batch.execSql();
        m_connection->commit();
    } catch (...) {
        try {
            if (m_connection->inTransaction())
                m_connection->rollback();
        } catch (const std::exception&) {
            // The batch's own error is the one to report; a connection that cannot roll back has lost the
            // transaction with itself, and the server drops it.
        }
        throw;
    }
}

// The language the login gets: Turkish, the server's language 22. A server that has no language 22 gives the
// login its default language instead of refusing the login.
QString CompanyDatabase::serverLanguage()
{
    QDilBul->open();
    const bool turkish = !QDilBul->eof();
    QDilBul->close();
    return turkish ? u"Turkish"_s : u"us_english"_s;
}
