/*
 * Runs the forward step of the connection page: connectAndCheck prepares the engine, opens
 * m_dbFirma with the host's login fields, looks up the company database with m_QFirmaDB and, when
 * that database is absent or lacks parts, asks the host to create it and check again. run clears
 * m_creationAttempted on each press and recheck does not, so one press causes at most one
 * creation. m_serverName carries the connected server to and from the ini file.
 */
#include "ConnectionStep.h"

#include "SiteCompleteness.h"
#include "Texts.h"
#include "genel.h"

#include "app/IniFile.h"
#include "app/ProgramFolder.h"

#include "engine/database.h"
#include "engine/query.h"

using namespace Qt::StringLiterals;

namespace {

QString serverSection()
{
    return u"SERVER"_s;
}

} // namespace

ConnectionStep::ConnectionStep(ConnectionStepHost& host, engine::Database& dbFirma, engine::Query& QFirmaDB)
    : m_host(host), m_dbFirma(dbFirma), m_QFirmaDB(QFirmaDB),
      m_preparation([&host](const QString& line) { host.appendReport(line); })
{}

QString ConnectionStep::productIniFile()
{
    return app::programFolderFile(u"Karvexa.ini"_s);
}

void ConnectionStep::readServerName()
{
    m_serverName = app::IniFile(productIniFile()).readString(serverSection(), u"ServerAdi"_s, m_serverName);
}

bool ConnectionStep::run()
{
    m_creationAttempted = false;
    if (!connectAndCheck())
        return false;
    m_dbFirma.close();
    m_QFirmaDB.close();
    return true;
}

void ConnectionStep::recheck()
{
    // An engine that fails here only ends the re-check; the press goes on and the page still moves once.
    connectAndCheck();
}

bool ConnectionStep::connectAndCheck()
{
    m_dbFirma.close();
    // checkEngine sets m_btnConnectTag to 1, so only a second failing press offers the engine's
    // set-up program.
    if (!m_preparation.checkEngine(m_btnConnectTag))
        return false;
    m_preparation.tuneEngineSettings();
    m_preparation.installClientLibrary();

    const ConnectionFields fields = m_host.connectionFields();
    QStringList& params = m_dbFirma.params();
    // The parameters are rebuilt on each pass, so edited fields replace the earlier login instead
    // of being added to it.
    params.clear();
    params << u"SERVER NAME="_s + fields.server << u"USER NAME="_s + fields.user
           << u"PASSWORD="_s + fields.password << u"LANGDRIVER="_s << u"DATE MODE=1"_s;
    m_dbFirma.open();
    // This is set only after open returns, so saveParameters writes a server that actually
    // connected.
    m_serverName = fields.server;
    m_host.appendReport(texts::connected());
    if (fields.saveParameters)
        m_host.clickSaveParameters();

    const QString database = edition().EditionDatabase;
    m_QFirmaDB.setParam(u"FirmaDB"_s, database);
    m_QFirmaDB.open();
    // A null name means the lookup found no such database.
    const bool exists = !m_QFirmaDB.field(u"name"_s).isNull();
    m_QFirmaDB.close();
    // A database that exists may still be a site whose creation was cut off: it is finished like a missing
    // one.
    bool create = false;
    if (exists) {
        m_host.appendReport(texts::databaseExists(database));
        const QStringList missing = missingSiteParts(m_dbFirma);
        if (!missing.isEmpty()) {
            m_host.appendReport(texts::databaseIncomplete(database, missing));
            create = true;
        }
    } else {
        m_host.appendReport(texts::databaseMissing(database));
        create = true;
    }
    // The host's creation comes back in through recheck. The flag is set before that call, so the
    // second pass cannot create again.
    if (create && fields.createDatabase && !m_creationAttempted) {
        m_creationAttempted = true;
        m_host.clickCreateAndRecheck();
    }
    m_dbFirma.close();
    m_QFirmaDB.close();
    return true;
}

void ConnectionStep::saveParameters()
{
    app::IniFile ini(productIniFile());
    ini.writeString(serverSection(), u"ServerAdi"_s, m_serverName);
    if (edition().EditionIndex == 18)
        ini.writeString(serverSection(), u"Firmalar"_s, edition().EditionDatabase);
    m_host.appendReport(texts::parametersSaved());
}
