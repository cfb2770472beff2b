#include "WebDownload.h"

#include "Feedback.h"
#include "HttpClient.h"
#include "Installation.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "RunState.h"
#include "TempArchives.h"
#include "Texts.h"
#include "UpdateRoad.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/DownloadCommand.h"
#include "platform/process.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Announced sizes at or below this are asked for again: a server that is still writing the archive answers
// with a stub first.
constexpr int32_t smallArchiveBytes = 10000;
constexpr int sizeAttempts = 10;
constexpr int overallUnitsPerModule = 100;

} // namespace

bool GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize)
{
    try {
        if (StatusSink* status = statusSink(StatusForm::Web))
            status->downloadStarts(ExpectedSize);
        platform::removeUrlFromCache(Url.toStdString());
        return RunAndWait(downloaderCommandLine(Url, FileName, proxy::current().wgetSwitch),
                          platform::showStateShow) == 0;
    } catch (const std::exception&) {
        WriteLog(QFileInfo(FileName).fileName() + texts::logDownloadFailed());
        return false;
    }
}

int32_t GetFileSize(const QString& Url)
{
    HttpClient client; // a client of its own for each request
    proxy::apply(client);
    proxy::State& state = proxy::current();
    state.wgetSwitch = proxy::wgetSwitchFor(state.inUse);
    const HttpResponse response = client.head(Url);
    if (response.status == 404 || response.contentLength < 0)
        return -1;
    return int32_t(std::min<qint64>(response.contentLength, INT32_MAX));
}

int32_t DosyaBoyut(const QString& ModuleName)
{
    const QFileInfo file(tempArchivePath(ModuleName));
    return file.exists() ? int32_t(std::min<qint64>(file.size(), INT32_MAX)) : 0;
}

WebDownload::WebDownload(WebDownloadView& view, ModuleSet modules)
    : m_view(view), m_modules(std::move(modules))
{}

QList<int32_t> WebDownload::announcedSizes()
{
    const EditionRecord& r = edition();
    QList<int32_t> sizes(m_modules.count(), 0);
    for (int i = 0; i < m_modules.count(); ++i) {
        if (!m_modules.selected[i])
            continue;
        int32_t size = 0;
        for (int attempt = 0; attempt < sizeAttempts; ++attempt) {
            size = GetFileSize(r.WebBaseUrl + m_modules.names[i] + u".rar"_s);
            if (size > smallArchiveBytes || size == -1)
                break;
        }
        sizes[i] = size == -1 ? 0 : size;
        m_view.overallGrows(overallUnitsPerModule);
    }
    return sizes;
}

bool WebDownload::downloadAndStore(int index, int32_t expectedSize)
{
    const EditionRecord& r = edition();
    const QString name = m_modules.names[index];
    m_view.moduleStarts(name);
    setRunState(index);
    DosyaSil(temporaryFolder(), name);
    const bool ran = GetInetFile(r.WebBaseUrl + name + u".rar"_s, tempArchivePath(name), expectedSize);
    if (!ran || DosyaBoyut(name) != expectedSize) {
        WriteLog(name + texts::logNotVerified());
        return false;
    }
    bool passed = false;
    try {
        passed = TempdenCikart(name, QString(), u"t"_s);
    } catch (const std::exception&) {
        passed = false; // an error during the test is a failed test, reported below
    }
    if (!passed) {
        WriteLog(name + texts::logArchiveNotVerified());
        return false;
    }
    // A failure to store is logged there and is no reason to ask for a retry (a download would not mend it);
    // the installation reports it instead.
    ModuleStore& store = *ModuleStore::current();
    if (!store.TempToYerelSQL(*store.qrySil, m_modules.webVersions[index], m_modules.webDates[index], name,
                              &m_view))
        noteStoreFailed();
    return true;
}

RoadNext WebDownload::run()
{
    const QList<int32_t> expected = announcedSizes();
    m_view.overallRestarts();
    ModuleStore& store = *ModuleStore::current();
    ModuleStore::YerelSQLParametreBaglan(*store.dbTempToYerelSQL);

    bool failed = false;
    for (int i = 0; i < m_modules.count(); ++i) {
        if (!m_modules.selected[i])
            continue;
        // Once the end of the program is requested (the local connection's warning, for one) nothing more
        // is downloaded and the terminal update does not run: the program ends when this handler returns.
        if (app::application().terminated())
            return RoadNext::Stop;
        if (!downloadAndStore(i, expected[i]))
            failed = true;
        m_view.overallAdvances(overallUnitsPerModule);
        QCoreApplication::processEvents();
    }

    if (failed && app::warningYesNo(texts::retryQuestion()) == app::DialogButton::Yes) {
        WriteLog(texts::clearAll());
        return RoadNext::WebAgain;
    }

    m_view.showStatus(texts::downloadsDone());
    store.closeConnections();
    m_view.closeByProgram();
    return RoadNext::Terminal;
}
