// The updater as GuncelVelka runs it, with its buttons pressed by the driver: the main form's "İleri" (the
// web mode, its default), the web download form's "İleri", the module list's "İleri" and the installation's
// "Güncelle". Every message box is printed and every question answered Yes; the restart the installation may
// ask for only says what it would do (VELKA_SYSTEM_ACTIONS=print). Ends 0 once the installation reported
// success.
//
//   VELKA_PROGRAM_FOLDER=DIR driveupdater [ARGUMENTS OF THE UPDATER]

#include "FormPresser.h"

#include "Startup.h"
#include "core/Texts.h"

#include "app/gui/GuiApplication.h"
#include "platform/programfolder.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Set before anything can ask the system to restart: a driven run never restarts the machine.
    qputenv("VELKA_SYSTEM_ACTIONS", "print");
    QApplication qtApplication(argc, argv);
    // The forms as the programs show them: their font and accelerators.
    app::prepareForms();
    QApplication::setApplicationName(u"GuncelVelka"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setProgramFolderForTesting(required("VELKA_PROGRAM_FOLDER").toStdString());
    const Watchdog watchdog(u"driveupdater"_s, driverTimeoutSeconds());

    FormPresser presser(u"GuncelVelka"_s);
    app::setDialogService(&presser);
    bool installed = false;
    for (const char* form : {"fAna", "fWeb", "fModuller"})
        presser.onShown(QString::fromLatin1(form),
                        [](QWidget& f) { FormPresser::clickLater(f, u"bbtnileri"_s); });
    presser.onShown(u"fSonuc"_s, [](QWidget& f) { FormPresser::clickLater(f, u"bbtnGuncelle"_s); });
    presser.onMessage(texts::installed(), [&installed] { installed = true; });

    runUpdater(QCoreApplication::arguments(), QStringLiteral(VELKA_EDITION_KEY));
    return installed ? 0 : 1;
}
