#include "Startup.h"
#include "app/SiteSettingsPath.h"

#include "app/Dialogs.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"
#include "engine/installation.h"

int main(int argc, char** argv)
{
    app::GuiApplication qtApplication(argc, argv, QStringLiteral("GuncelVelka"));
    // The program ends when its main form closes or an end is requested, not when the last window closes:
    // the update modes hide the main form and go on in forms of their own.
    QApplication::setQuitOnLastWindowClosed(false);
    app::WidgetDialogs dialogs;
    app::setDialogService(&dialogs);
    loadSiteSettings();
    try {
        engine::useConfigurationFromRegistry();
    } catch (const std::exception& e) {
        // Start-up goes on; every step that needs the engine then reports it as not installed.
        app::showError(QString::fromStdString(e.what()));
    }

    UpdaterStartup startup;
    startup.prepare(QCoreApplication::arguments(), QStringLiteral(VELKA_EDITION_KEY));
    return startup.runMessageLoop();
}
