#pragma once

#include "platform/folderlock.h"

#include <QStringList>

#include <memory>
#include <optional>

class TFormLog;
class TfAna;

// The program body of the updater: the program folder to itself, edition, main form, the log window when
// needed, the unattended terminal update when the first argument is "1", then the message loop.
class UpdaterStartup
{
public:
    UpdaterStartup();
    ~UpdaterStartup();

    // Everything before the message loop, for the edition the program was built for (main passes the key
    // chosen at configure time); tests stop here and look at the forms.
    void prepare(const QStringList& arguments, const QString& editionKey = QStringLiteral("VELKA"));
    // Shows the main form and runs the message loop, unless the end was already requested.
    int runMessageLoop();

    TfAna* mainForm() const { return m_mainForm.get(); }
    // The log window, made on first use (a line written, or this call) once start-up has made the main form.
    TFormLog* logForm();

private:
    bool takeProgramFolder();

    std::optional<platform::FolderLock> m_folderLock; // one updater per program folder
    std::unique_ptr<TfAna> m_mainForm;
    std::unique_ptr<TFormLog> m_logForm;
};

// The whole program after its application object: the site settings, the engine's configuration (a failure is
// shown and start-up goes on: every step that needs the engine then reports it as not installed), start-up
// for the edition, the message loop. Returns the program's exit status.
int runUpdater(const QStringList& arguments, const QString& editionKey);
