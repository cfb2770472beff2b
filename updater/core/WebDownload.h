#pragma once

#include "StatusSink.h"

#include <QList>
#include <QString>

#include <cstdint>

// The proxy state the web mode's set-up fills.
extern bool ProxyInUse;
extern QString ProxyHost;
extern QString ProxyPortText;
extern QString WgetProxySwitch;

class HttpClient;

// Applies the proxy state to a client (no proxy when none is in use).
void applyProxy(HttpClient& client);

// Downloads the address into FileName with the carried downloader, through the proxy switch; true when the
// downloader ran and ended with 0. A failure to start it is logged. The web form's module gauge starts
// again.
bool GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize);

// The size the server announces for the address; -1 for 404 or no announced size. Other failures raise
// HttpError.
int32_t GetFileSize(const QString& Url);
// The size of the module's temporary file; 0 when there is none.
int32_t DosyaBoyut(const QString& ModuleName);

// The form the download runs on: its status line, which module is being downloaded, the overall gauge.
class WebDownloadView : public StatusSink
{
public:
    virtual void moduleStarts(const QString& moduleName) = 0;
    virtual void overallGrows(int units) = 0;
    virtual void overallRestarts() = 0;
    virtual void overallAdvances(int units) = 0;
    virtual void closeByProgram() = 0;
};

// The web download: sizes the archives of the selected modules, downloads, tests and stores each, then hands
// over to the terminal update (or, asked after a failure, to the web update again).
class WebDownload
{
public:
    explicit WebDownload(WebDownloadView& view);

    void run();

    QList<int32_t> announcedSizes();
    // Downloads, tests and stores one module; false when it has to be asked for again.
    bool downloadAndStore(int index, int32_t expectedSize);

private:
    WebDownloadView& m_view;
};
