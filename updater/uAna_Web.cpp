// The main form's web update: storing archives, the proxy, the downloader and the version list (unit uAna).
// The road does the work; the form opens the download form.

#include "uAna.h"

#include "ModuleStore.h"
#include "Proxy.h"
#include "StatusSink.h"
#include "WebDownload.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uWeb.h"

#include "app/Application.h"
#include "app/Dialogs.h"

bool TfAna::TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                           const QString& ModuleName, bool ShownOnWebForm)
{
    return m_road->store().TempToYerelSQL(Query, Version, Date, ModuleName,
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
    m_road->proxySetup();
}

bool TfAna::GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize)
{
    return ::GetInetFile(Url, FileName, ExpectedSize);
}

void TfAna::WebModul_Versiyonlarini_Bul()
{
    m_road->webVersions(m_road->modules());
}

void TfAna::YerelModul_Versiyonlarini_Bul()
{
    m_road->localVersions(m_road->modules());
}

void TfAna::WebToBayiSQL()
{
    const bool anyNewer = m_road->webSelection();
    const ModuleSet& m = m_road->modules();
    if (fWeb)
        fWeb->closeByProgram(); // frees itself once its running handler, if any, has returned
    fWeb = new TfWeb();         // owned by the application; frees itself when closed
    fWeb->followRoad(*m_road, [this](RoadNext next) {
        // Called from the download form's handler: a new download form replaces it, or the terminal update
        // runs while it is still on the stack, as the form's own step would.
        if (next == RoadNext::WebAgain)
            WebToBayiSQL();
        else if (next == RoadNext::Terminal)
            BayiSQLToTerminal();
    });
    fWeb->showModules(m.titles, m.selected);
    if (!anyNewer) {
        app::information(texts::noUpdate());
        app::application().terminate();
    }
    fWeb->fitListToItems();
    hide();
    fWeb->show();
}
