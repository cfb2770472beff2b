#include "UpdateRoad.h"

#include "Feedback.h"
#include "HttpClient.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "RegionalDate.h"
#include "RunState.h"
#include "SelfReplacement.h"
#include "TempArchives.h"
#include "Texts.h"
#include "VersionList.h"
#include "Versions.h"
#include "app/ProgramFolder.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Codepage1254.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "app/SiteSettings.h"
#include "platform/registry.h"

#include <QDir>

#include <algorithm>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A confirmed cancel or an end request: nothing more is copied or stored, and the terminal update does not
// run.
bool ending()
{
    return app::application().terminated();
}

} // namespace

UpdateRoad::UpdateRoad(QObject* parent) : QObject(parent), m_modules(ModuleSet::of(edition()))
{
    m_store = new ModuleStore(this);
    m_http = new HttpClient(this);
    m_http->setObjectName(u"IdHTTP1"_s);
    m_http->setSendNoCache(true);
}

UpdateRoad::~UpdateRoad() = default;

void UpdateRoad::proxySetup()
{
    QString host;
    int port = 0;
    bool enabled = false;
    const bool found = proxy::readInternetSettings(host, port, enabled);
    proxy::State& state = proxy::current();
    state = proxy::stateFrom(found, host, port, enabled);
    if (state.inUse)
        proxy::writeWgetIni(app::programFolderFile(u"wget.ini"_s), state);
    proxy::apply(*m_http);
}

void UpdateRoad::webVersions(ModuleSet& modules)
{
    const EditionRecord& r = edition();
    for (int i = 0; i < modules.count(); ++i)
        modules.webDates[i] = QDateTime();
    const BusyWhile busy;
    // Without the update server's address the request would go to a relative address: the setting's own
    // message says what is missing, and the update goes on as for a server out of reach.
    try {
        app::siteSettings().require(siteKeys::updateServerRoot());
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
        app::warning(texts::webPageNotFound());
        return;
    }
    QStringList lines;
    try {
        lines = splitLines(app::fromCp1254(m_http->get(r.WebBaseUrl + u"Versiyonlar.txt"_s).body));
    } catch (const HttpError&) {
        app::warning(texts::webPageNotFound());
        return;
    }
    for (int i = 0; i < modules.count(); ++i) {
        ListeDegerBul(lines, modules.names[i] + u"="_s, modules.webVersions[i]);
        QString date;
        ListeDegerBul(lines, modules.names[i] + u"_TARIH="_s, date);
        const QDateTime parsed = regionalShortDate(date);
        if (parsed.isValid())
            modules.webDates[i] = parsed;
    }
}

void UpdateRoad::localVersions(ModuleSet& modules)
{
    ModuleStore::YerelSQLParametreBaglan(*m_store->dbYerelSQL);
    const QList<TVersionTarih> found = m_store->moduleVersions(*m_store->dbYerelSQL);
    for (int i = 0; i < modules.count() && i < found.size(); ++i)
        modules.localVersions[i] = found[i].Version;
}

bool UpdateRoad::webSelection()
{
    ModuleSet& m = m_modules;
    m = ModuleSet::of(edition());
    clearStoreFailed(); // a retry stores again what failed before
    webVersions(m);
    localVersions(m);
    for (int i = 0; i < m.count(); ++i)
        m.selected[i] = VersiyonKarsilastir(m.localVersions[i], m.webVersions[i]);
    return m.anySelected();
}

RoadNext UpdateRoad::centralToStore(CentralRoadView& view)
{
    const EditionRecord& r = edition();
    ModuleSet& m = m_modules;
    m = ModuleSet::of(r);
    ModuleStore& store = *m_store;
    clearStoreFailed();
    // A central server that is not named could never be reached: say what is missing rather than report that
    // nothing is newer. The password may come from another setting in editions that share the local one.
    app::siteSettings().require(siteKeys::centralServerName());
    if (r.CentralPassword.isEmpty())
        app::siteSettings().require(siteKeys::centralPassword());

    QStringList centralVersions(m.count());
    QList<QDateTime> centralDates(m.count());

    ModuleStore::YerelSQLParametreBaglan(*store.dbYerelSQL);
    // Without the local database nothing can be stored; the warning has been shown and the program is ending.
    if (ending())
        return RoadNext::Stop;
    const QList<TVersionTarih> local = store.moduleVersions(*store.dbYerelSQL);

    ModuleStore::MerkezSQLParametreBaglan(*store.dbUzakSQL);
    const QList<TVersionTarih> central = store.moduleVersions(*store.dbUzakSQL);
    for (int i = 0; i < m.count(); ++i) {
        centralVersions[i] = central[i].Version;
        centralDates[i] = central[i].Tarih;
    }

    for (int i = 0; i < m.count(); ++i)
        m.selected[i] = VersiyonKarsilastir(local[i].Version, centralVersions[i]);

    view.openCentralProgress(m.titles, m.selected);
    if (!m.anySelected()) {
        app::information(texts::noUpdate());
        app::application().terminate();
        view.discardCentralProgress();
        return RoadNext::Stop;
    }
    view.showStatus(texts::webLoading());
    view.showCentralProgress();

    ModuleStore::YerelSQLParametreBaglan(*store.dbTempToYerelSQL);
    for (int i = 0; i < m.count(); ++i) {
        if (!m.selected[i])
            continue;
        if (ending())
            return RoadNext::Stop;
        const QString name = m.names[i];
        // Errors while the central table is opened or its archive saved are not caught: the copy stops at
        // this module, and the modules stored before keep their new rows.
        const bool copied = store.copyCentralToTemp(name, temporaryFolder(), &view);
        if (ending())
            return RoadNext::Stop;
        if (!copied) {
            WriteLog(name + texts::logCentralRowMissing());
            continue;
        }
        if (!store.TempToYerelSQL(*store.qrySil, centralVersions[i], centralDates[i], name, &view))
            noteStoreFailed();
    }
    if (ending())
        return RoadNext::Stop;

    view.showStatus(texts::centralCopied());
    view.showStatus(texts::centralNext());
    store.closeConnections();
    view.closeCentralProgress();
    return RoadNext::Terminal;
}

bool UpdateRoad::moduleNewer(TerminalRoadView& view, const QString& name, const QString& title,
                             const QString& installedVersion, int index)
{
    view.addModule(title);
    bool selected = false;
    try {
        selected = VersiyonKarsilastir(installedVersion, m_store->tableVersion(name));
    } catch (const std::exception&) {
        // A missing or unreadable table means the module is not newer; nothing is shown or logged.
        selected = false;
    }
    view.setModuleChecked(index, selected);
    return selected;
}

bool UpdateRoad::terminalSelection(TerminalRoadView& view)
{
    EditionRecord& r = edition();
    ModuleSet& m = m_modules;
    m = ModuleSet::of(r);
    QStringList installedVersions(m.count());
    if (r.ProductIniFile != u"WemuSoft.ini"_s)
        r.LocalServerName = YerelServerAdiBul();
    {
        const app::IniFile ini(app::programFolderFile(r.ProductIniFile));
        for (int i = 0; i < m.count(); ++i)
            installedVersions[i] = ini.readString(u"SERVER"_s, m.names[i], QString());
    }
    // A new updater already waiting for the next logon is not offered again meanwhile.
    if (m.count() > 0) {
        const QString waiting =
            pendingUpdaterVersion(app::programFolder(), temporaryFolder() + m.names[0] + u".exe"_s);
        if (!waiting.isEmpty())
            installedVersions[0] = waiting;
    }
    ModuleStore::YerelSQLParametreBaglan(*m_store->dbYerelSQL);

    for (int i = 0; i < m.count(); ++i)
        m.selected[i] = moduleNewer(view, m.names[i], m.titles[i], installedVersions[i], i);
    if (r.LocalDatabase == u"ECZ"_s)
        keepTheClientsModule(view);
    return m.anySelected();
}

int16_t UpdateRoad::clientNumber()
{
    int client = 0;
    try {
        platform::Registry registry(platform::Hive::LocalMachine);
        if (registry.openKey("\\Software\\Zorvalin\\HadrusSoft\\", false)) {
            bool ok = false;
            client = QString::fromStdString(registry.readString("Client")).trimmed().toInt(&ok);
            if (!ok)
                client = 0;
        }
    } catch (const std::exception&) {
        client = 0; // a value that cannot be read is client 0
    }
    return int16_t(std::clamp(client, 0, 5));
}

void UpdateRoad::keepTheClientsModule(TerminalRoadView& view)
{
    const EditionRecord& r = edition();
    QList<bool>& selected = m_modules.selected;
    const int c = clientNumber();
    if (2 + c >= m_modules.count())
        return;
    const bool s = selected[2 + c];
    for (int i = 0; i <= r.UserModuleCount && 2 + i < m_modules.count(); ++i) {
        selected[2 + i] = false;
        view.setModuleChecked(2 + i, false);
    }
    selected[2 + c] = s;
    view.setModuleChecked(2 + c, s);
}

void UpdateRoad::tableToTemp(const ModuleSet& modules, engine::Table& table, StatusSink& status)
{
    const QString folder = temporaryFolder();
    QDir().mkpath(folder);
    for (int i = 0; i < modules.count(); ++i) {
        deleteTempArchive(folder, modules.names[i]);
        if (modules.selected[i])
            ModuleStore::TempeYukle(table, folder, modules.names[i], status);
    }
}
