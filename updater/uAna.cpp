#include "uAna.h"

#include "CommandLine.h"
#include "HttpClient.h"
#include "ModuleStore.h"
#include "TempArchives.h"
#include "app/ProgramFolder.h"
#include "app/gui/FormControls.h"
#include "core/Texts.h"
#include "uAyarlar.h"
#include "uGenel.h"
#include "uYardim.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/Error.h"
#include "app/Guarded.h"
#include "app/IniFile.h"
#include "app/SiteSettings.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

TfAna* fAna = nullptr;

namespace {

QPointer<TfYardim> fYardim;

} // namespace

TfAna::TfAna(QWidget* parent) : QDialog(parent)
{
    setRunState(0);
    clearStoreFailed();
    setupControls();
    setupDataAccess();
    fAna = this;
    app::guarded([this] { FormCreate(); });
}

TfAna::~TfAna()
{
    if (fAna == this)
        fAna = nullptr;
}

void TfAna::setupControls()
{
    setObjectName(u"fAna"_s);
    setWindowTitle(texts::mainCaption());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(388, 261);

    Label1 = boldLabel(this, u"Label1"_s, texts::localGroup());
    Label1->setGeometry(16, 12, 200, 18);
    rbBayiTerminal = new QRadioButton(texts::terminalMode(), this);
    rbBayiTerminal->setObjectName(u"rbBayiTerminal"_s);
    rbBayiTerminal->setGeometry(36, 36, 300, 20);

    Label2 = boldLabel(this, u"Label2"_s, texts::remoteGroup());
    Label2->setGeometry(16, 72, 200, 18);
    rbMerkezTerminal = new QRadioButton(texts::centralMode(), this);
    rbMerkezTerminal->setObjectName(u"rbMerkezTerminal"_s);
    rbMerkezTerminal->setGeometry(36, 96, 300, 20);
    rbMerkezTerminal->setEnabled(false);
    rbWebTerminal = new QRadioButton(texts::webMode(), this);
    rbWebTerminal->setObjectName(u"rbWebTerminal"_s);
    rbWebTerminal->setGeometry(36, 120, 300, 20);
    rbWebTerminal->setChecked(true);

    pBekle = new QFrame(this);
    pBekle->setObjectName(u"pBekle"_s);
    pBekle->setGeometry(16, 150, 356, 44);
    pBekle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pBekle->setAutoFillBackground(true);
    QPalette palette = pBekle->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 106));
    pBekle->setPalette(palette);
    lblBekle = boldLabel(pBekle, u"lblBekle"_s, texts::pleaseWait(), u"navy"_s);
    lblBekle->setAlignment(Qt::AlignCenter);
    auto* bekleLayout = new QVBoxLayout(pBekle);
    bekleLayout->addWidget(lblBekle);
    pBekle->hide();

    bbtnileri = glyphButton(this, u"bbtnileri"_s, texts::next(), QStyle::SP_ArrowRight, true);
    bbtnileri->setGeometry(284, 212, 90, 30);
    bbtnYardim = glyphButton(this, u"bbtnYardim"_s, texts::help(), QStyle::SP_DialogHelpButton, true);
    bbtnYardim->setGeometry(188, 212, 90, 30);
    bbtnAyarlar =
        glyphButton(this, u"bbtnAyarlar"_s, texts::settings(), QStyle::SP_FileDialogDetailedView, true);
    bbtnAyarlar->setGeometry(92, 212, 90, 30);
    // Left to right, as they stand.
    setTabOrder(bbtnAyarlar, bbtnYardim);
    setTabOrder(bbtnYardim, bbtnileri);

    Label4 = new QLabel(texts::fixedDate(), this);
    Label4->setObjectName(u"Label4"_s);
    Label4->setGeometry(8, 238, 80, 16);

    connect(bbtnileri, &QPushButton::clicked, this, &TfAna::bbtnileriClick);
    connect(bbtnYardim, &QPushButton::clicked, this, &TfAna::bbtnYardimClick);
    connect(bbtnAyarlar, &QPushButton::clicked, this, &TfAna::bbtnAyarlarClick);
    app::centreOnDesktop(*this);
}

void TfAna::setupDataAccess()
{
    m_road = new UpdateRoad(this);
    IdHTTP1 = &m_road->httpClient();
}

void TfAna::FormCreate()
{
    // Carried programs are written only when missing; an existing file is never replaced.
    app::writeCarriedProgram(u"WGET.EXE"_s, u"WGET.EXE"_s);
    app::writeCarriedProgram(u"unrar.exe"_s, u"UNRAR.EXE"_s);
    const QString key = edition().EditionKey;
    if (key == u"VELKAM"_s || key == u"DRALIXM"_s || key == u"QUELVORIM"_s || key == u"YUVM"_s)
        rbBayiTerminal->setChecked(true);
}

bool TfAna::FormCloseQuery()
{
    if (runState() == -1)
        return true;
    // After an end request the question does not wait: the program ends.
    if (app::application().terminated())
        return true;
    return app::confirmYesNo(texts::exitQuestion()) == app::DialogButton::Yes;
}

void TfAna::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main form's closing ends the program.
    app::application().terminate();
}

void TfAna::reject()
{
    close();
}

QString TfAna::YerelServerAdiBul()
{
    return ::YerelServerAdiBul();
}

void TfAna::bbtnileriClick()
{
    bbtnileri->setEnabled(false);
    bbtnYardim->setEnabled(false);
    bbtnAyarlar->setEnabled(false);
    pBekle->show();
    rbWebTerminal->setEnabled(false);
    rbBayiTerminal->setEnabled(false);
    app::processMessages();
    // Nothing enables the mode choice again: when a mode could not start, and no form of its own took over
    // from the main form, the user has nothing left to do, and after the error box the program ends rather
    // than wait behind a disabled form.
    if (!app::guarded([this] { dispatchMode(); }) && isVisible())
        app::application().terminate();
}

void TfAna::modeChoiceAgain()
{
    pBekle->hide();
    bbtnileri->setEnabled(true);
    bbtnYardim->setEnabled(true);
    bbtnAyarlar->setEnabled(true);
    rbWebTerminal->setEnabled(true);
    rbBayiTerminal->setEnabled(true);
}

void TfAna::dispatchMode()
{
    const QString temp = QDir::cleanPath(temporaryFolder());
    if (!QDir().mkpath(temp))
        throw app::Error(texts::folderNotCreated().arg(temp));
    EditionRecord& r = edition();
    if (r.ProductIniFile != u"WemuSoft.ini"_s)
        r.LocalServerName = YerelServerAdiBul();
    // A missing server name ends the program; the chosen mode is not carried out.
    if (app::application().terminated())
        return;
    // Every mode needs the site's settings (its password, the update server): a refused file ends the run
    // here, with its own reason.
    if (!app::siteSettings().loadError().isEmpty())
        throw app::Error(app::siteSettings().loadError());
    if (rbBayiTerminal->isChecked()) {
        setRunState(0);
        BayiSQLToTerminal();
    }
    if (rbMerkezTerminal->isChecked()) {
        setRunState(1);
        MerkezSQLToBayiSQL();
    }
    if (rbWebTerminal->isChecked()) {
        setRunState(2);
        proxySetup();
        WebToBayiSQL();
    }
}

void TfAna::bbtnYardimClick()
{
    fYardim = new TfYardim(); // frees itself when closed
    app::showModal(*fYardim);
}

void TfAna::bbtnAyarlarClick()
{
    // The dispatch disables the button: the maintenance form opens only before a mode has started.
    if (!bbtnAyarlar->isEnabled())
        return;
    fAyarlar = new TfAyarlar(); // frees itself when closed
    app::showModal(*fAyarlar);
}
