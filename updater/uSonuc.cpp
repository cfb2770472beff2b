#include "uSonuc.h"

#include "Installation.h"
#include "ModuleStore.h"
#include "VersionList.h"
#include "app/gui/FormControls.h"
#include "core/Texts.h"
#include "uGenel.h"

#include "app/Dialogs.h"
#include "app/Guarded.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

TfSonuc* fSonuc = nullptr;

TfSonuc::TfSonuc(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fSonuc"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::resultCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(393, 261);
    // Modal to nothing but itself: the log window that opens during the run must stay usable beside it.
    setWindowModality(Qt::WindowModal);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(3, 3, 387, 185);
    lboxSonuc = new QListWidget(Panel1);
    lboxSonuc->setObjectName(u"lboxSonuc"_s);
    // The whole width of the form, without a border of its own: the closing request is the form's longest
    // line, and a disabled list cannot be scrolled to its end.
    lboxSonuc->setGeometry(2, 2, 383, 181);
    lboxSonuc->setFrameShape(QFrame::NoFrame);
    lboxSonuc->setEnabled(false);
    QPalette palette = lboxSonuc->palette();
    palette.setColor(QPalette::Base, QColor(0xD4, 0xD0, 0xC8)); // the inactive window border colour
    lboxSonuc->setPalette(palette);

    lblSonuc = boldLabel(this, u"lblSonuc"_s, QString(), u"blue"_s);
    lblSonuc->setGeometry(8, 194, 377, 18);
    lblSonuc->hide();

    bbtnGuncelle = glyphButton(this, u"bbtnGuncelle"_s, texts::install(), QStyle::SP_DialogApplyButton);
    bbtnGuncelle->setGeometry(293, 222, 92, 30);
    bbtnVazgec = glyphButton(this, u"bbtnVazgec"_s, texts::cancel(), QStyle::SP_DialogCancelButton);
    bbtnVazgec->setGeometry(195, 222, 92, 30);
    setTabOrder(bbtnVazgec, bbtnGuncelle); // left to right, as they stand
    bbtnGuncelle->setFocus(); // the form opens on the installation: Enter installs, as it always did

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->hide();

    connect(bbtnGuncelle, &QPushButton::clicked, this, &TfSonuc::bbtnGuncelleClick);
    connect(bbtnVazgec, &QPushButton::clicked, this, &TfSonuc::bbtnVazgecClick);
    app::centreOnDesktop(*this);
}

TfSonuc::~TfSonuc()
{
    if (fSonuc == this)
        fSonuc = nullptr;
}

void TfSonuc::showModules(const ModuleSet& modules)
{
    m_modules = modules;
    const QStringList titles = modules.selectedTitles();
    lboxSonuc->clear();
    lboxSonuc->addItem(texts::toUpdateHeading());
    lboxSonuc->addItem(texts::rule());
    for (const QString& title : titles)
        lboxSonuc->addItem(title);
    lboxSonuc->addItem(texts::rule());
    lboxSonuc->addItem(texts::closeProgramsRequest());
}

void TfSonuc::sqlVerModul(const QString& ModuleName, QString& Version)
{
    Version = ModuleStore::current()->tableVersion(ModuleName);
}

void TfSonuc::IniVersiyonYaz(const QString& ModuleName, const QString& Version)
{
    ::IniVersiyonYaz(ModuleName, Version);
}

void TfSonuc::bbtnVazgecClick()
{
    close();
}

void TfSonuc::bbtnGuncelleClick()
{
    m_installing = true;
    app::guarded([this] { install(); });
    m_installing = false;
    if (m_closeRequested && isVisible())
        close();
}

void TfSonuc::closeEvent(QCloseEvent* event)
{
    // A close asked for while the modules are being unpacked waits until the installation has ended.
    if (m_installing && !m_closingAfterInstall) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfSonuc::reject()
{
    if (m_installing && !m_closingAfterInstall) {
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

void TfSonuc::showInstalling(const QString& moduleName)
{
    lblSonuc->setText(moduleName + texts::moduleInstalling());
    lblSonuc->show();
    app::processMessages();
}

void TfSonuc::hideInstalling()
{
    lblSonuc->hide();
}

void TfSonuc::install()
{
    bbtnGuncelle->setEnabled(false);
    bbtnVazgec->setEnabled(false);
    InstallationView& view = *this;
    Installation(view, m_modules, [this](const QString& moduleName) {
        QString version;
        sqlVerModul(moduleName, version);
        return version;
    }).run();
    m_closingAfterInstall = true;
    close();
}
