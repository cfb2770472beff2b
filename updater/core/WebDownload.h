#pragma once

#include "ModuleSet.h"
#include "StatusSink.h"

#include <QList>
#include <QString>

#include <cstdint>

enum class RoadNext;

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

// The web download: sizes the archives of the selected modules, downloads, tests and stores each, then says
// what follows: the terminal update, or (asked after a failure) the web update again.
class WebDownload
{
public:
    WebDownload(WebDownloadView& view, ModuleSet modules);

    RoadNext run();

    QList<int32_t> announcedSizes();
    // Downloads, tests and stores one module; false when it has to be asked for again.
    bool downloadAndStore(int index, int32_t expectedSize);

private:
    WebDownloadView& m_view;
    const ModuleSet m_modules; // a copy: a retry makes the road's set anew
};
