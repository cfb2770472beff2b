// The main form's web update: storing archives, the proxy, the downloader and the version list (unit uAna).

#include "uAna.h"

#include "HttpClient.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "RegionalDate.h"
#include "StatusSink.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uWeb.h"

#include "app/Application.h"
#include "app/Codepage1254.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "app/gui/Cursor.h"

#include <exception>

using namespace Qt::StringLiterals;

bool TfAna::TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                           const QString& ModuleName, bool ShownOnWebForm)
{
    return m_store->TempToYerelSQL(Query, Version, Date, ModuleName,
                                   statusSink(ShownOnWebForm ? StatusForm::Web : StatusForm::Central));
}

void TfAna::ParadoxPack(engine::Table& Table)
{
    ModuleStore::ParadoxPack(Table);
}

bool TfAna::GetProxy(QString& Host, int& Port, bool& Enabled)
{
    return proxy::readInternetSettings(Host, Port, Enabled);
}

void TfAna::proxySetup()
{
    QString host;
    int port = 0;
    bool enabled = false;
    const bool found = GetProxy(host, port, enabled);
    const proxy::State state = proxy::stateFrom(found, host, port, enabled);
    ProxyInUse = state.inUse;
    ProxyHost = state.host;
    ProxyPortText = state.portText;
    WgetProxySwitch = state.wgetSwitch;
    if (ProxyInUse)
        proxy::writeWgetIni(app::programFolderFile(u"wget.ini"_s), state);
    applyProxy(*IdHTTP1);
}

bool TfAna::GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize)
{
    return ::GetInetFile(Url, FileName, ExpectedSize);
}

void TfAna::WebModul_Versiyonlarini_Bul()
{
    EditionRecord& r = edition();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.WebVersionDates[i] = QDateTime();
    const app::HourglassCursor hourglass;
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
        lines = splitLines(app::fromCp1254(IdHTTP1->get(r.WebBaseUrl + u"Versiyonlar.txt"_s).body));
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

void TfAna::YerelModul_Versiyonlarini_Bul()
{
    EditionRecord& r = edition();
    YerelSQLParametreBaglan(*dbYerelSQL);
    const QList<TVersionTarih> found = m_store->moduleVersions(*dbYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i)
        r.LocalVersions[i] = found[i].Version;
}

void TfAna::WebToBayiSQL()
{
    EditionRecord& r = edition();
    clearStoreFailed(); // a retry stores again what failed before
    WebModul_Versiyonlarini_Bul();
    YerelModul_Versiyonlarini_Bul();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(r.LocalVersions[i], r.WebVersions[i]);

    if (fWeb)
        fWeb->closeByProgram(); // frees itself once its running handler, if any, has returned
    fWeb = new TfWeb();         // owned by the application; frees itself when closed
    fWeb->showModules(r.ModuleTitles.mid(0, r.ModuleCount), r.ModuleSelected.mid(0, r.ModuleCount));
    if (!r.ModuleSelected.contains(true)) {
        app::information(texts::noUpdate());
        app::application().terminate();
    }
    fWeb->fitListToItems();
    hide();
    fWeb->show();
}
