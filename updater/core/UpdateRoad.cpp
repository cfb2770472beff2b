#include "UpdateRoad.h"

#include "Feedback.h"
#include "HttpClient.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "RegionalDate.h"
#include "RunState.h"
#include "TempArchives.h"
#include "Texts.h"
#include "VersionList.h"
#include "Versions.h"
#include "app/ProgramFolder.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Codepage1254.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"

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

UpdateRoad::UpdateRoad(QObject* parent) : QObject(parent)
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

void UpdateRoad::webVersions()
{
    EditionRecord& r = edition();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.WebVersionDates[i] = QDateTime();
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
    for (int i = 0; i < r.ModuleCount; ++i) {
        ListeDegerBul(lines, r.ModuleNames[i] + u"="_s, r.WebVersions[i]);
        QString date;
        ListeDegerBul(lines, r.ModuleNames[i] + u"_TARIH="_s, date);
        const QDateTime parsed = regionalShortDate(date);
        if (parsed.isValid())
            r.WebVersionDates[i] = parsed;
    }
}

void UpdateRoad::localVersions()
{
    EditionRecord& r = edition();
    ModuleStore::YerelSQLParametreBaglan(*m_store->dbYerelSQL);
    const QList<TVersionTarih> found = m_store->moduleVersions(*m_store->dbYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i)
        r.LocalVersions[i] = found[i].Version;
}

bool UpdateRoad::webSelection()
{
    EditionRecord& r = edition();
    clearStoreFailed(); // a retry stores again what failed before
    webVersions();
    localVersions();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(r.LocalVersions[i], r.WebVersions[i]);
    return r.ModuleSelected.contains(true);
}

RoadNext UpdateRoad::centralToStore(CentralRoadView& view)
{
    EditionRecord& r = edition();
    ModuleStore& store = *m_store;
    clearStoreFailed();
    // A central server that is not named could never be reached: say what is missing rather than report that
    // nothing is newer. The password may come from another setting in editions that share the local one.
    app::siteSettings().require(siteKeys::centralServerName());
    if (r.CentralPassword.isEmpty())
        app::siteSettings().require(siteKeys::centralPassword());

    QStringList centralVersions(r.ModuleCount);
    QList<QDateTime> centralDates(r.ModuleCount);
    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = false;

    ModuleStore::YerelSQLParametreBaglan(*store.dbYerelSQL);
    // Without the local database nothing can be stored; the warning has been shown and the program is ending.
    if (ending())
        return RoadNext::Stop;
    const QList<TVersionTarih> local = store.moduleVersions(*store.dbYerelSQL);

    ModuleStore::MerkezSQLParametreBaglan(*store.dbUzakSQL);
    const QList<TVersionTarih> central = store.moduleVersions(*store.dbUzakSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        centralVersions[i] = central[i].Version;
        centralDates[i] = central[i].Tarih;
    }

    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(local[i].Version, centralVersions[i]);

    view.openCentralProgress(r.ModuleTitles.mid(0, r.ModuleCount), r.ModuleSelected.mid(0, r.ModuleCount));
    if (!r.ModuleSelected.contains(true)) {
        app::information(texts::noUpdate());
        app::application().terminate();
        view.discardCentralProgress();
        return RoadNext::Stop;
    }
    view.showStatus(texts::webLoading());
    view.showCentralProgress();

    ModuleStore::YerelSQLParametreBaglan(*store.dbTempToYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        if (!r.ModuleSelected[i])
            continue;
        if (ending())
            return RoadNext::Stop;
        const QString name = r.ModuleNames[i];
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
