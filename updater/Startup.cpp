#include "Startup.h"

#include "CommandLine.h"
#include "ULog.h"
#include "uAna.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"

#include <QRadioButton>

#include <exception>

UpdaterStartup::UpdaterStartup() = default;

UpdaterStartup::~UpdaterStartup() = default;

void UpdaterStartup::prepare(const QStringList& arguments, const QString& editionKey)
{
    setProgramArguments(arguments);
    try {
        SelectEdition(editionKey);
    } catch (const std::exception& e) {
        // An edition whose database cannot be read ends start-up before any form exists.
        app::showError(QString::fromStdString(e.what()));
        app::application().terminate();
    }
    if (app::application().terminated())
        return;
    m_mainForm = std::make_unique<TfAna>();
    m_logForm = std::make_unique<TFormLog>();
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
