// The engine's set-up program and the wizard KurVelka with their buttons pressed by the driver.
//
//   VELKA_PROGRAM_FOLDER=DIR VELKA_DEMO_SERVER=NAME VELKA_DEMO_SA_PASSWORD=PW drivesetup engine
//     installs the engine beside the program folder's set-up program and, where no server exists, types the
//     server's name and the sa password into its dialog.
//   ... VELKA_UPDATER_DRIVER=PROGRAM drivesetup wizard
//     on "Bağlan" chooses "Ana Makine" (creation ticked), types the server and the sa password and presses
//     "İleri"; on "Güncelle" presses "İleri" (shortcuts, then the updater); on "Bitir" presses "&Son". The
//     module the wizard starts is looked up by its bare name in the program folder as the real start does,
//     and the updater driver runs in its place with the wizard's arguments. Prints the report; ends 0 when
//     every page was passed and the updater driver ended 0.

#include "FormPresser.h"

#include "EngineSetup.h"
#include "Kurdb.h"
#include "ServerDialog.h"
#include "genel.h"

#include "app/ProgramFolder.h"
#include "app/SiteSettingsPath.h"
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
    try {
        const QString configuration = enginesetup::installEngine(enginesetup::engineFolder(programFolder()));
        say(u"  the engine's configuration: "_s + configuration);
        if (!enginesetup::hasServer(configuration)) {
            ServerDialog dialog(u"DEFAULT"_s);
            dialog.editServer->setText(required("VELKA_DEMO_SERVER"));
            dialog.editPass->setText(required("VELKA_DEMO_SA_PASSWORD"));
            dialog.editPassAgain->setText(required("VELKA_DEMO_SA_PASSWORD"));
            say(u"  server dialog: \"%1\", sa password typed twice"_s.arg(dialog.editServer->text()));
            dialog.open();
            dialog.btnOk->click();
            if (dialog.result() != QDialog::Accepted)
                return 1;
            enginesetup::createServer(configuration, dialog.serverName(), dialog.saPassword());
        } else {
            say(u"  a server exists already: kept"_s);
        }
        app::information(u"Veritabanı motoru kuruldu."_s);
        return 0;
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
        return 1;
    }
}

int driveWizard()
{
    FormPresser presser(u"KurVelka"_s);
    app::setDialogService(&presser);
    loadSiteSettings();
    SelectEdition(3);
    const QString folder = programFolder();
    int updaterExit = -1;
    platform::setShellOpenForTesting([&](const std::string& file, const std::string& parameters) {
        const auto found = platform::findProgramLikeWindows(file, folder.toStdString());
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
        updater.setWorkingDirectory(folder);
        updater.start(required("VELKA_UPDATER_DRIVER"), arguments);
        updater.waitForFinished(-1);
        updaterExit = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
        return true;
    });

    const auto form = std::make_unique<TFFirmaDB>();
    form->show();
    QCoreApplication::processEvents();
    say(u"  Bağlan: \"Ana Makine\", server \"%1\", user \"sa\""_s.arg(required("VELKA_DEMO_SERVER")));
    form->setCbTerminalItemIndex(0);
    form->editServer->setText(required("VELKA_DEMO_SERVER"));
    form->editPass->setText(required("VELKA_DEMO_SA_PASSWORD"));
    say(u"  Bağlan: \"%1\" ticked; \"İleri\""_s.arg(form->cbFirmalar->text()));
    form->btnConnect->click();
    const bool connected = form->cxPage->currentIndex() == 1;
    if (connected) {
        say(u"  Güncelle: \"%1\", \"%2\" ticked; \"İleri\""_s.arg(form->cbKisayol->text(),
                                                                  form->cbGuncel->text()));
        form->Button1->click();
    }
    const bool finished = form->cxPage->currentIndex() == 2;
    say(u"--- the wizard's report (Rapor) ---"_s);
    say(form->Memo1->toPlainText());
    say(u"---"_s);
    if (finished) {
        say(u"  Bitir: \"&Son\""_s);
        form->BitBtn2->click();
    }
    platform::setShellOpenForTesting({});
    return connected && finished && updaterExit == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    platform::setProgramFolderForTesting(required("VELKA_PROGRAM_FOLDER").toStdString());
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == u"engine"_s)
        return driveEngineSetup();
    if (mode == u"wizard"_s)
        return driveWizard();
    std::fprintf(stderr, "usage: drivesetup engine|wizard\n");
    return 2;
}
