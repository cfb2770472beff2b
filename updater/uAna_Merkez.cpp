// The main form's central update: the module tables filled from a central server of the customer network
// (unit uAna).

#include "uAna.h"

#include "Feedback.h"
#include "ModuleStore.h"
#include "StatusSink.h"
#include "app/ProgramFolder.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uUzakSQL.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "app/gui/Cursor.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// A confirmed cancel or an end request: nothing more is copied or stored, and the terminal update does not
// run.
bool ending()
{
    return app::application().terminated();
}

void showStatus(const QString& text)
{
    if (fUzakSQL)
        fUzakSQL->showStatus(text);
}

} // namespace

void TfAna::MerkezSQLParametreBaglan(engine::Database& Database)
{
    ModuleStore::MerkezSQLParametreBaglan(Database);
}

void TfAna::MerkezSQLToBayiSQL()
{
    EditionRecord& r = edition();
    clearStoreFailed();
    // A central server that is not named could never be reached: say what is missing rather than report that
    // nothing is newer. The password may come from another setting in editions that share the local one.
    app::siteSettings().require(siteKeys::centralServerName());
    if (r.CentralPassword.isEmpty())
        app::siteSettings().require(siteKeys::centralPassword());

    QStringList localVersions(r.ModuleCount);
    QStringList centralVersions(r.ModuleCount);
    QList<QDateTime> centralDates(r.ModuleCount);
    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = false;

    YerelSQLParametreBaglan(*dbYerelSQL);
    // Without the local database nothing can be stored; the warning has been shown and the program is ending.
    if (ending())
        return;
    const QList<TVersionTarih> local = m_store->moduleVersions(*dbYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i)
        localVersions[i] = local[i].Version;

    MerkezSQLParametreBaglan(*dbUzakSQL);
    const QList<TVersionTarih> central = m_store->moduleVersions(*dbUzakSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        centralVersions[i] = central[i].Version;
        centralDates[i] = central[i].Tarih;
    }

    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(localVersions[i], centralVersions[i]);

    fUzakSQL = new TfUzakSQL(); // owned by the application; frees itself when closed
    fUzakSQL->showModules(r.ModuleTitles.mid(0, r.ModuleCount), r.ModuleSelected.mid(0, r.ModuleCount));
    if (!r.ModuleSelected.contains(true)) {
        app::information(texts::noUpdate());
        app::application().terminate();
        fUzakSQL->deleteLater(); // never shown
        return;
    }
    fUzakSQL->showStatus(texts::webLoading());

    pBekle->hide();
    hide();
    fUzakSQL->show();

    YerelSQLParametreBaglan(*dbTempToYerelSQL);
    const QString folder = app::programFolder() + u"/TEMP/"_s;
    for (int i = 0; i < r.ModuleCount; ++i) {
        if (!r.ModuleSelected[i])
            continue;
        if (ending())
            return;
        const QString name = r.ModuleNames[i];
        // Errors while the central table is opened or its archive saved are not caught: the copy stops at
        // this module, and the modules stored before keep their new rows.
        const bool copied = m_store->copyCentralToTemp(name, folder, statusSink(StatusForm::Central));
        if (ending())
            return;
        if (!copied) {
            WriteLog(name + texts::logCentralRowMissing());
            continue;
        }
        if (!TempToYerelSQL(*qrySil, centralVersions[i], centralDates[i], name, false))
            noteStoreFailed();
    }
    if (ending())
        return;

    showStatus(texts::centralCopied());
    showStatus(texts::centralNext());
    m_store->closeConnections();
    fUzakSQL->closeByProgram();
    BayiSQLToTerminal();
}
