#include "uUzakSQL.h"

#include "ModuleCheckList.h"
#include "app/gui/FormControls.h"
#include "core/Texts.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/gui/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

QPointer<TfUzakSQL> fUzakSQL;

namespace {

// The system's inactive-border colour of the classic scheme the users know the list in.
const QColor inactiveBorder(212, 208, 200);

} // namespace

TfUzakSQL::TfUzakSQL(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fUzakSQL"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::centralCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 265);

    Label1 = boldLabel(this, u"Label1"_s, texts::listHeading());
    Label1->setGeometry(8, 8, 300, 18);

    cboxModuller = moduleCheckList(this);
    cboxModuller->setGeometry(8, 28, 376, moduleScrollBoxHeight);
    // Longer lists (the pharmacy edition's) scroll inside the fixed frame.
    cboxModuller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cboxModuller->setAutoFillBackground(true);
    QPalette palette = cboxModuller->palette();
    palette.setColor(QPalette::Base, inactiveBorder);
    palette.setColor(QPalette::Window, inactiveBorder);
    cboxModuller->setPalette(palette);

    lblAciklama = boldLabel(this, u"lblAciklama"_s, QString(), u"blue"_s);
    lblAciklama->setGeometry(8, 196, 376, 18);
    lblAciklama->hide();

    bbtnVazgec = glyphButton(this, u"bbtnVazgec"_s, texts::cancel(), QStyle::SP_DialogCancelButton);
    bbtnVazgec->setGeometry(294, 227, 90, 28);

    connect(bbtnVazgec, &QPushButton::clicked, this, &TfUzakSQL::bbtnVazgecClick);
    // The application owns the form: one still open when the program ends goes with it.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    app::centreOnDesktop(*this);
    registerStatusSink(StatusForm::Central, this);
}

TfUzakSQL::~TfUzakSQL()
{
    unregisterStatusSink(StatusForm::Central, this);
}

void TfUzakSQL::showModules(const QStringList& titles, const QList<bool>& selected)
{
    cboxModuller->clear();
    for (int i = 0; i < titles.size() && i < selected.size(); ++i)
        addModuleItem(cboxModuller, titles[i], selected[i]);
}

void TfUzakSQL::showStatus(const QString& text)
{
    lblAciklama->setText(text);
    lblAciklama->show();
}

void TfUzakSQL::bbtnVazgecClick()
{
    if (app::warningYesNo(texts::cancelQuestion()) == app::DialogButton::Yes)
        app::application().halt(0);
}

void TfUzakSQL::closeByProgram()
{
    m_closingByProgram = true;
    close();
}

void TfUzakSQL::closeEvent(QCloseEvent* event)
{
    // The close box is a cancel: the same question, and Yes ends the program. That is also the way out when
    // an error has stopped the copy and this form is the only window left.
    if (!m_closingByProgram) {
        event->ignore();
        bbtnVazgecClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TfUzakSQL::reject()
{
    // Esc does nothing; only the update's own steps end the form.
    if (m_closingByProgram)
        QDialog::reject();
}
