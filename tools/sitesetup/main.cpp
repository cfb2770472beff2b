// sitesetup: the wizard's first page driven by a program, for the demo and the end-to-end tests. It builds
// the wizard's own form on the offscreen platform (unless QT_QPA_PLATFORM names another) and, run from the
// program folder it serves (it reads Karvexa.ini and SiteSettings.ini there, as KurVelka does), chooses "Ana
// Makine" (which ticks "Firmalar Veri Tabanı Kur"), types the server, the login and its password and presses
// "İleri" once: the engine check, the connection, the ini file and, when the company database is missing, its
// creation with the product login and the module tables. The report goes to standard output, every message
// box to standard error (questions are answered No). Exit code 0 when the page moved on to "Güncelle", 1 when
// it did not, 2 for wrong arguments.
//
//   sitesetup SERVER [LOGIN]      the password from SITESETUP_PASSWORD or the first line of standard input

#include "Kurdb.h"
#include "genel.h"

#include "app/Dialogs.h"
#include "app/SiteSettingsPath.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

class PrintedDialogs : public app::DialogService
{
public:
    app::DialogButton show(const app::DialogRequest& request) override
    {
        std::cerr << "sitesetup: " << request.text.toStdString() << '\n';
        if (request.buttons.contains(app::DialogButton::No))
            return app::DialogButton::No;
        return request.buttons.isEmpty() ? app::DialogButton::Ok : request.buttons.last();
    }
    std::optional<QString> askSaveFileName(const app::SaveFileRequest&) override { return std::nullopt; }
};

QString password()
{
    const QByteArray fromEnvironment = qgetenv("SITESETUP_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::cerr
            << "usage: sitesetup SERVER [LOGIN]   (password from SITESETUP_PASSWORD or standard input)\n";
        return 2;
    }
    PrintedDialogs dialogs;
    app::setDialogService(&dialogs);
    app::loadSiteSettings();
    SelectEdition(3);
    const auto form = std::make_unique<TFFirmaDB>();
    form->show();
    form->setCbTerminalItemIndex(0);
    form->editServer->setText(arguments.at(1));
    if (arguments.size() == 3)
        form->editUser->setText(arguments.at(2));
    form->editPass->setText(password());
    form->btnConnect->click();
    QTextStream(stdout) << form->Memo1->toPlainText() << '\n';
    return form->cxPage->currentIndex() == 1 ? 0 : 1;
}
