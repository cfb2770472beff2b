#include "EngineSetup.h"
#include "ServerDialog.h"

#include "app/Dialogs.h"
#include "app/ProgramFolder.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

#include <QSysInfo>

#include <exception>

using namespace Qt::StringLiterals;

// The database engine's set-up program: installs the engine beside itself and, where the computer has no SQL
// Server yet, creates one under the name and sa password its user gives.
int main(int argc, char** argv)
{
    app::GuiApplication qtApplication(argc, argv, u"BDE Kurulum"_s);
    app::WidgetDialogs dialogs;
    app::setDialogService(&dialogs);
    try {
        const QString configuration = enginesetup::installEngine(enginesetup::engineFolder(programFolder()));
        if (!enginesetup::hasServer(configuration)) {
            ServerDialog dialog(QSysInfo::machineHostName().toUpper());
            if (dialog.exec() == QDialog::Accepted)
                enginesetup::createServer(configuration, dialog.serverName(), dialog.saPassword());
        }
        app::information(u"Veritabanı motoru kuruldu."_s);
        return 0;
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
        return 1;
    }
}
