#include "ServerDialog.h"

#include "app/Dialogs.h"
#include "app/gui/FormControls.h"
#include "app/gui/Forms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ServerDialog::ServerDialog(const QString& defaultName, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"ServerDialog"_s);
    setWindowTitle(u"SQL Server Kurulumu"_s);
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(u"Bu bilgisayarda SQL Server yok. Kurulacak server'ın adını ve sa kullanıcısının "
                   u"şifresini giriniz."_s,
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* fields = new QFormLayout;
    editServer = new QLineEdit(defaultName, this);
    editServer->setObjectName(u"editServer"_s);
    editPass = new QLineEdit(this);
    editPass->setObjectName(u"editPass"_s);
    editPass->setEchoMode(QLineEdit::Password);
    editPassAgain = new QLineEdit(this);
    editPassAgain->setObjectName(u"editPassAgain"_s);
    editPassAgain->setEchoMode(QLineEdit::Password);
    fields->addRow(boldLabel(this, u"lblServer"_s, u"Server Adı"_s), editServer);
    fields->addRow(boldLabel(this, u"lblPass"_s, u"sa Şifresi"_s), editPass);
    fields->addRow(boldLabel(this, u"lblPassAgain"_s, u"sa Şifresi (tekrar)"_s), editPassAgain);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = glyphButton(this, u"btnOk"_s, u"&Tamam"_s, QStyle::SP_DialogOkButton);
    btnOk->setDefault(true);
    btnCancel = glyphButton(this, u"btnCancel"_s, u"&Vazgeç"_s, QStyle::SP_DialogCancelButton);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &ServerDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &ServerDialog::reject);
    app::fitTitle(*this);
}

QString ServerDialog::serverName() const
{
    return editServer->text().trimmed();
}

QString ServerDialog::saPassword() const
{
    return editPass->text();
}

void ServerDialog::accept()
{
    if (serverName().isEmpty()) {
        app::warning(u"Server adını giriniz."_s);
        return;
    }
    if (saPassword().isEmpty()) {
        app::warning(u"sa şifresini giriniz."_s);
        return;
    }
    if (saPassword() != editPassAgain->text()) {
        app::warning(u"İki şifre aynı değil."_s);
        return;
    }
    QDialog::accept();
}
