// The engine's set-up program and the wizard KurVelka with their buttons pressed by the driver.
//
//   VELKA_PROGRAM_FOLDER=DIR VELKA_DEMO_SERVER=NAME VELKA_DEMO_SA_PASSWORD=PW drivesetup engine
//     runs the engine's set-up program for DIR; where no server exists, its dialog gets the server's name and
//     the sa password (twice) and "&Tamam".
//   ... VELKA_UPDATER_DRIVER=PROGRAM drivesetup wizard
//     on "Bağlan" chooses "Ana Makine" (creation ticked), types the server and the sa password and presses
//     "İleri" until the page moves on (without an engine the first press reports it and the second offers the
//     set-up program; every question is answered Yes); on "Güncelle" presses "İleri" (shortcuts, then the
//     updater); on "Bitir" presses "&Son". The module the wizard starts is looked up by its bare name in the
//     program folder as the real start does, and the updater driver runs in its place with the wizard's
//     arguments; the wizard waits for it. Prints the report; ends 0 when every page was passed and the
//     updater driver ended 0.

#include "FormPresser.h"

#include "Kurdb.h"
#include "ServerDialog.h"
#include "SetupProgram.h"
#include "genel.h"

#include "app/ProgramFolder.h"
#include "app/SiteSettingsPath.h"
#include "app/gui/GuiApplication.h"
#include "platform/cmdline.h"
#include "platform/process.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

int driveEngineSetup()
{
    FormPresser presser(u"BDE Kurulum"_s);
    app::setDialogService(&presser);
    presser.onShown(u"ServerDialog"_s, [](QWidget& form) {
        auto& dialog = static_cast<ServerDialog&>(form);
        dialog.editServer->setText(required("VELKA_DEMO_SERVER"));
        dialog.editPass->setText(required("VELKA_DEMO_SA_PASSWORD"));
        dialog.editPassAgain->setText(required("VELKA_DEMO_SA_PASSWORD"));
        say(u"  %1: server \"%2\", the sa password typed twice"_s.arg(dialog.windowTitle(),
                                                                      dialog.editServer->text()));
        FormPresser::clickLater(dialog, u"btnOk"_s);
    });
    say(u"  installing the engine beside %1"_s.arg(app::programFolder()));
    return enginesetup::runSetupProgram(app::programFolder());
}

// Runs the updater driver in place of the module the wizard starts, and waits for it.
class UpdaterInPlace
{
public:
    explicit UpdaterInPlace(QString folder) : m_folder(std::move(folder))
    {
        platform::setShellOpenForTesting([this](const std::string& file, const std::string& parameters) {
            return start(file, parameters);
        });
    }
    ~UpdaterInPlace() { platform::setShellOpenForTesting({}); }
    UpdaterInPlace(const UpdaterInPlace&) = delete;
    UpdaterInPlace& operator=(const UpdaterInPlace&) = delete;

    // The updater driver's exit code; -1 while it has not run or did not end normally.
    int exitCode() const { return m_exitCode; }

private:
    bool start(const std::string& file, const std::string& parameters)
    {
        const auto found = platform::findProgramLikeWindows(file, m_folder.toStdString());
        say(u"  the wizard starts \"%1\" with \"%2\": %3"_s.arg(
            QString::fromStdString(file), QString::fromStdString(parameters),
            found ? QString::fromStdString(*found) : u"not found in the program folder"_s));
        if (!found)
            return false;
        QStringList arguments;
        for (const std::string& word : platform::splitWindowsCommandLine("x " + parameters))
            arguments << QString::fromStdString(word);
        arguments.removeFirst();
        QProcess updater;
        updater.setProcessChannelMode(QProcess::ForwardedChannels);
        updater.setWorkingDirectory(m_folder);
        updater.start(required("VELKA_UPDATER_DRIVER"), arguments);
        if (!updater.waitForStarted(-1)) {
            say(u"  the updater driver cannot be started: "_s + updater.errorString());
            return false;
        }
        updater.waitForFinished(-1);
        m_exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
        say(u"  the updater ended with %1"_s.arg(m_exitCode));
        return true;
    }

    QString m_folder;
    int m_exitCode = -1;
};

int driveWizard()
{
    FormPresser presser(u"KurVelka"_s);
    app::setDialogService(&presser);
    app::loadSiteSettings();
    SelectEdition(3);
    UpdaterInPlace updater(app::programFolder());

    const auto form = std::make_unique<TFFirmaDB>();
    form->show();
    QCoreApplication::processEvents();
    const QString server = required("VELKA_DEMO_SERVER");
    form->setCbTerminalItemIndex(0);
    form->editServer->setText(server);
    form->editPass->setText(required("VELKA_DEMO_SA_PASSWORD"));
    say(u"  Bağlan: \"Ana Makine\", server \"%1\", user \"%2\", the sa password; \"%3\" %4"_s.arg(
        server, form->editUser->text(), form->cbFirmalar->text(),
        form->cbFirmalar->isChecked() ? u"ticked"_s : u"not ticked"_s));
    // Without an engine: the first press reports it, the second offers and runs the set-up program, the
    // third connects.
    for (int press = 1; press <= 3 && form->cxPage->currentIndex() == 0; ++press) {
        say(u"  Bağlan: \"%1\" (press %2)"_s.arg(form->btnConnect->text()).arg(press));
        form->btnConnect->click();
    }
    const bool connected = form->cxPage->currentIndex() == 1;
    if (connected) {
        say(u"  Güncelle: \"%1\", \"%2\" ticked; \"%3\""_s.arg(
            form->cbKisayol->text(), form->cbGuncel->text(), form->Button1->text()));
        form->Button1->click();
    }
    const bool finished = form->cxPage->currentIndex() == 2;
    say(u"--- the wizard's report (Rapor) ---"_s);
    say(form->Memo1->toPlainText());
    say(u"---"_s);
    if (finished) {
        say(u"  Bitir: \"%1\""_s.arg(form->BitBtn2->text()));
        form->BitBtn2->click();
    }
    if (!connected)
        say(u"  the wizard stayed on \"Bağlan\""_s);
    else if (updater.exitCode() != 0)
        say(u"  the updater did not install the modules"_s);
    return connected && finished && updater.exitCode() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    // The forms as the programs show them: their font and accelerators.
    app::prepareForms();
    platform::setProgramFolderForTesting(required("VELKA_PROGRAM_FOLDER").toStdString());
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == u"engine"_s) {
        QApplication::setApplicationName(u"BDE Kurulum"_s);
        const Watchdog watchdog(u"drivesetup engine"_s, driverTimeoutSeconds());
        return driveEngineSetup();
    }
    if (mode == u"wizard"_s) {
        QApplication::setApplicationName(u"KurVelka"_s);
        const Watchdog watchdog(u"drivesetup wizard"_s, driverTimeoutSeconds());
        return driveWizard();
    }
    std::fprintf(stderr, "usage: drivesetup engine|wizard\n");
    return 2;
}
