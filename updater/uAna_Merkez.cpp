// The main form's central update: the module tables filled from a central server of the customer network
// (unit uAna).

#include "uAna.h"

#include "Texts.h"
#include "ULog.h"
#include "app/ProgramFolder.h"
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
        fUzakSQL->lblAciklama->setText(text);
}

} // namespace

void TfAna::MerkezSQLParametreBaglan(engine::Database& Database)
{
    const EditionRecord& r = edition();
    Database.close();
    Database.params().clear();
    Database.params() << u"SERVER NAME="_s + r.CentralServerName << u"DATABASE NAME="_s + r.CentralDatabase
                      << u"USER NAME="_s + r.CentralUserName << u"PASSWORD="_s + r.CentralPassword;
    Database.setLoginPrompt(false);
    if (Database.isOpen())
        return;
    try {
        Database.open();
    } catch (const engine::EngineError&) {
        // No message: a central server out of reach just has nothing newer. Every later read on this
        // connection opens it again with these same parameters (there is no login dialog to ask for others),
        // and a read that still fails finds the version "0".
        Database.setLoginPrompt(true);
    }
}

void TfAna::MerkezSQLToBayiSQL()
{
    EditionRecord& r = edition();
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
    qrySqlVer->close();
    qrySqlVer->setDatabase(dbYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        TVersionTarih found;
        VersiyonBulSQL(*qrySqlVer, r.ModuleNames[i], found);
        localVersions[i] = found.Version;
    }

    MerkezSQLParametreBaglan(*dbUzakSQL);
    qrySqlVer->close();
    qrySqlVer->setDatabase(dbUzakSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        TVersionTarih found;
        VersiyonBulSQL(*qrySqlVer, r.ModuleNames[i], found);
        centralVersions[i] = found.Version;
        centralDates[i] = found.Tarih;
    }

    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(localVersions[i], centralVersions[i]);

    fUzakSQL = new TfUzakSQL(); // owned by the application; frees itself when closed
    fUzakSQL->cboxModuller->clear();
    for (int i = 0; i < r.ModuleCount; ++i)
        addModuleItem(fUzakSQL->cboxModuller, r.ModuleTitles[i], r.ModuleSelected[i]);
    if (!r.ModuleSelected.contains(true)) {
        app::information(texts::noUpdate());
        app::application().terminate();
        fUzakSQL->deleteLater(); // never shown
        return;
    }
    fUzakSQL->lblAciklama->setText(texts::webLoading());
    fUzakSQL->lblAciklama->show();

    pBekle->hide();
    hide();
    fUzakSQL->show();

    YerelSQLParametreBaglan(*dbTempToYerelSQL);
    const QString folder = programFolder() + u"/TEMP/"_s;
    for (int i = 0; i < r.ModuleCount; ++i) {
        if (!r.ModuleSelected[i])
            continue;
        if (ending())
            return;
        const QString name = r.ModuleNames[i];
        // Errors while the central table is opened or its archive saved are not caught: the copy stops at
        // this module, and the modules stored before keep their new rows.
        tblUzakSQLToTemp->close();
        tblUzakSQLToTemp->setTableName(name);
        tblUzakSQLToTemp->open();
        showStatus(name + texts::moduleLoading());
        // A row gone since its version was read leaves nothing to store; a file left in TEMP by an earlier
        // run must never be stored under the central version, and the store would first delete the local row.
        const bool copied = !tblUzakSQLToTemp->isEmpty();
        if (copied)
            tblUzakSQLToTemp->saveBlobToFile(u"DATA"_s, folder + name + u".tmp"_s);
        app::processMessages(); // the form repaints, and "&Vazgeç" can be pressed here
        tblUzakSQLToTemp->close();
        if (ending())
            return;
        if (!copied) {
            WriteLog(name + texts::logCentralRowMissing());
            continue;
        }
        TempToYerelSQL(*qrySil, centralVersions[i], centralDates[i], name, false);
    }
    if (ending())
        return;

    showStatus(texts::centralCopied());
    showStatus(texts::centralNext());
    dbUzakSQL->close();
    dbYerelSQL->close();
    fUzakSQL->closeByProgram();
    BayiSQLToTerminal();
}
