#include "SetupProgram.h"

#include "EngineSetup.h"
#include "ServerDialog.h"
#include "SetupTexts.h"

#include "app/Dialogs.h"

#include <QSysInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace enginesetup {

int runSetupProgram(const QString& programFolder)
{
    try {
        const QString configuration = installEngine(engineFolder(programFolder));
        if (!hasServer(configuration)) {
            ServerDialog dialog(QSysInfo::machineHostName().toUpper());
            if (dialog.exec() == QDialog::Accepted)
                createServer(configuration, dialog.serverName(), dialog.saPassword());
        }
        app::information(setuptexts::engineInstalled());
        return 0;
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
        return 1;
    }
}

} // namespace enginesetup
