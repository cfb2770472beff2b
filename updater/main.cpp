#include "Startup.h"

#include "app/Dialogs.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

int main(int argc, char** argv)
{
    app::GuiApplication qtApplication(argc, argv, QStringLiteral("GuncelVelka"));
    // The program ends when its main form closes or an end is requested, not when the last window closes:
    // the update modes hide the main form and go on in forms of their own.
    QApplication::setQuitOnLastWindowClosed(false);
    app::WidgetDialogs dialogs;
    app::setDialogService(&dialogs);
    return runUpdater(QCoreApplication::arguments(), QStringLiteral(VELKA_EDITION_KEY));
}
