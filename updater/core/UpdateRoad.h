#pragma once

#include "ModuleSet.h"
#include "StatusSink.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class HttpClient;
class ModuleStore;

namespace engine {
class Table;
}

// Where the central copy shows its progress: the list of the modules newer on the central server and a status
// line. The main form opens a progress form for it; the road never reaches a form but through this.
class CentralRoadView : public StatusSink
{
public:
    // The progress form is made, listing the modules with those newer on the central server checked.
    virtual void openCentralProgress(const QStringList& titles, const QList<bool>& selected) = 0;
    // Nothing is newer: the progress form goes without being shown.
    virtual void discardCentralProgress() = 0;
    // The progress form takes the mode choice's place.
    virtual void showCentralProgress() = 0;
    // The copy is done; the progress form goes before the terminal update starts.
    virtual void closeCentralProgress() = 0;
};

// Where the terminal update's choice shows its list: each module as it is read, its mark set when it is newer
// in its table (and set again when the client's own module is chosen).
class TerminalRoadView
{
public:
    virtual ~TerminalRoadView() = default;
    virtual void addModule(const QString& title) = 0;
    virtual void setModuleChecked(int index, bool checked) = 0;
};

// What follows a step of the road.
enum class RoadNext
{
    Terminal, // the terminal update of the archives now in the module tables
    WebAgain, // the web update from its version list again (a retry after a failed download)
    Stop      // nothing more: the end of the program was requested, or there is nothing to do
};

// The update road of one run: the module tables (the store), the HTTP client of the web mode's lists (no
// cached answers), the version list, and the central copy into the module tables. Each step is plain code a
// test drives without a window; the forms show what it reports and open the next form.
class UpdateRoad : public QObject
{
public:
    explicit UpdateRoad(QObject* parent = nullptr);
    ~UpdateRoad() override;

    ModuleStore& store() { return *m_store; }
    // The module set of the road's last start: what each step found and chose, for the next.
    ModuleSet& modules() { return m_modules; }
    HttpClient& httpClient() { return *m_http; }

    // The system's proxy for this run's clients and the downloader (its proxy file written when one is used).
    void proxySetup();

    // The web versions and their dates from the update server's list into the module set; a server that
    // cannot be reached or has no address leaves them empty after a warning.
    void webVersions(ModuleSet& modules);
    // The versions in the local module tables into the module set.
    void localVersions(ModuleSet& modules);
    // The web update's choice, made anew: both version lists read, the modules newer on the server selected.
    // True when one is.
    bool webSelection();

    // The central copy: the modules newer on the central server copied into the local module tables through
    // TEMP. Terminal when the terminal update follows.
    RoadNext centralToStore(CentralRoadView& view);

    // The terminal update's choice, made anew: the modules whose table holds a newer release than the
    // product's ini file names (a new updater waiting for the next logon counts as installed), listed on the
    // view. True when one is chosen.
    bool terminalSelection(TerminalRoadView& view);
    // One module of that choice: listed, and chosen when its table's release is newer than the installed one.
    bool moduleNewer(TerminalRoadView& view, const QString& name, const QString& title,
                     const QString& installedVersion, int index);
    // Of the per-client modules only the one of this computer's client stays chosen.
    void keepTheClientsModule(TerminalRoadView& view);
    // This computer's client number (0 to 5) from the registry; 0 when it cannot be read.
    static int16_t clientNumber();

    // The copy from the module tables to TEMP: every module's old archive removed, the chosen ones written
    // anew through the table.
    static void tableToTemp(const ModuleSet& modules, engine::Table& table, StatusSink& status);

private:
    ModuleStore* m_store = nullptr;
    HttpClient* m_http = nullptr;
    ModuleSet m_modules;
};
