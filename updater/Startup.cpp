#include "Startup.h"

#include "CommandLine.h"
#include "SelfReplacement.h"
#include "ULog.h"
#include "core/Texts.h"
#include "uAna.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/ProgramFolder.h"
#include "app/SiteSettingsPath.h"
#include "engine/installation.h"
#include "platform/error.h"

#include <QRadioButton>

#include <exception>

UpdaterStartup::UpdaterStartup() = default;

UpdaterStartup::~UpdaterStartup()
{
    setLogFormMaker({});
}

TFormLog* UpdaterStartup::logForm()
{
    if (!m_logForm && m_mainForm)
        m_logForm = std::make_unique<TFormLog>();
    return m_logForm.get();
}

// The command lines of the downloader and the extractor carry paths in the program folder between double
// quotes, which a quote in the folder's name would break; and two updaters in one folder would unpack over
// each other's files. Either ends the program before anything is touched.
bool UpdaterStartup::takeProgramFolder()
{
    if (const QString refusal = app::programFolderRefusal(); !refusal.isEmpty()) {
        app::warning(refusal);
        return false;
    }
    const QString folder = app::programFolder();
    try {
        m_folderLock = platform::FolderLock::tryLock(folder.toStdString(), ".GuncelVelka.lock");
    } catch (const platform::Error&) {
        // A folder that can neither hold nor create the lock file takes no file at all, so there is nothing
        // two updaters could spoil in it; an updater that could write there would have left the file.
        // Start-up goes on and reports the unwritable folder where it writes into it.
        return true;
    }
    if (!m_folderLock) {
        app::warning(texts::anotherUpdaterRunning());
        return false;
    }
    return true;
}

void UpdaterStartup::prepare(const QStringList& arguments, const QString& editionKey)
{
    setProgramArguments(arguments);
    if (!takeProgramFolder()) {
        app::application().terminate();
        return;
    }
    try {
        SelectEdition(editionKey);
    } catch (const std::exception& e) {
        // An edition whose database cannot be read ends start-up before any form exists.
        app::showError(QString::fromStdString(e.what()));
        app::application().terminate();
    }
    if (app::application().terminated())
        return;
    try {
        if (edition().ModuleCount > 0)
            settlePendingReplacement(app::programFolder(), app::programFolderFile(edition().ProductIniFile),
                                     edition().ModuleNames[0]);
    } catch (const std::exception& e) {
        // The new version stays unrecorded, so the update is offered again: shown, and start-up goes on.
        app::showError(QString::fromStdString(e.what()));
    }
    m_mainForm = std::make_unique<TfAna>();
    setLogFormMaker([this] { logForm(); });
    if (TerminalUpdateArgument(arguments)) {
        m_mainForm->rbBayiTerminal->setChecked(true);
        try {
            m_mainForm->BayiSQLToTerminal();
        } catch (...) {
            // The unattended run's errors are deliberately not shown: the main form opens as usual instead.
        }
    }
}

int UpdaterStartup::runMessageLoop()
{
    if (app::application().terminated() || !m_mainForm)
        return 0;
    m_mainForm->show();
    return app::application().exec();
}

int runUpdater(const QStringList& arguments, const QString& editionKey)
{
    app::loadSiteSettings();
    try {
        engine::useConfigurationFromRegistry();
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
    }
    UpdaterStartup startup;
    startup.prepare(arguments, editionKey);
    return startup.runMessageLoop();
}
