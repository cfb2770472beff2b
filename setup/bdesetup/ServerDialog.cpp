#include "ServerDialog.h"

#include "SetupTexts.h"

#include "app/AppTexts.h"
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
    setWindowTitle(setuptexts::serverDialogCaption());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(setuptexts::serverDialogIntro(), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* fields = new QFormLayout;
    editServer = new QLineEdit(defaultName, this);
    editServer->setObjectName(u"editServer"_s);
    editPass = new QLineEdit(this);
    editPass->setObjectName(u"editPass"_s);
    editPass->setEchoMode(QLineEdit::Password);
    showPasswordAsStars(*editPass);
    editPassAgain = new QLineEdit(this);
    editPassAgain->setObjectName(u"editPassAgain"_s);
    editPassAgain->setEchoMode(QLineEdit::Password);
    showPasswordAsStars(*editPassAgain);
    fields->addRow(boldLabel(this, u"lblServer"_s, setuptexts::serverNameLabel()), editServer);
    fields->addRow(boldLabel(this, u"lblPass"_s, setuptexts::saPasswordLabel()), editPass);
    fields->addRow(boldLabel(this, u"lblPassAgain"_s, setuptexts::saPasswordAgainLabel()), editPassAgain);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = glyphButton(this, u"btnOk"_s, app::texts::okButton(), QStyle::SP_DialogOkButton);
    btnOk->setDefault(true);
    btnCancel = glyphButton(this, u"btnCancel"_s, setuptexts::cancelButton(), QStyle::SP_DialogCancelButton);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &ServerDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &ServerDialog::reject);
    app::fitTitle(*this);
    // The proposal is selected, so typing a name replaces it.
    editServer->setFocus();
    editServer->selectAll();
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
        app::warning(setuptexts::serverNameMissing());
        return;
    }
    if (saPassword().isEmpty()) {
        app::warning(setuptexts::saPasswordMissing());
        return;
    }
    if (saPassword() != editPassAgain->text()) {
        app::warning(setuptexts::passwordsDiffer());
        return;
    }
    QDialog::accept();
}
