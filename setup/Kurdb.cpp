#include "Kurdb.h"

#include "Shortcuts.h"
#include "core/Texts.h"
#include "genel.h"

#include "app/Guarded.h"
#include "app/ProgramFolder.h"
#include "app/gui/BlockingStep.h"
#include "app/gui/Cursor.h"
#include "app/gui/FormControls.h"
#include "app/gui/Forms.h"

#include "engine/database.h"
#include "engine/query.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFFirmaDB* FFirmaDB = nullptr;

namespace {

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QString& labelName, const QString& caption,
                int top)
{
    QLabel* label = boldLabel(parent, labelName, caption);
    label->setGeometry(24, top + 3, 110, 18);
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(140, top, 250, 24);
    return field;
}

} // namespace

TFFirmaDB::TFFirmaDB(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupControls();
    setupDataAccess();
    ConnectionStepHost& host = *this;
    m_step = std::make_unique<ConnectionStep>(host, *dbFirma, *QFirmaDB);
    FFirmaDB = this;
    app::guarded([this] { FormCreate(); });
}

TFFirmaDB::~TFFirmaDB()
{
    if (FFirmaDB == this)
        FFirmaDB = nullptr;
}

void TFFirmaDB::setupControls()
{
    setObjectName(u"FFirmaDB"_s);
    setWindowTitle(texts::formCaption());
    setFixedSize(470, 400);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(u"RxLabel1"_s);
    RxLabel1->setAlignment(Qt::AlignCenter);
    QFont titleFont = bold;
    // The larger font of the title, whether the application's font is sized in pixels or in points.
    if (bold.pixelSize() > 0)
        titleFont.setPixelSize(qRound(bold.pixelSize() * 1.3));
    else
        titleFont.setPointSizeF(bold.pointSizeF() * 1.3);
    RxLabel1->setFont(titleFont);
    RxLabel1->setGeometry(0, 8, 470, 30);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(u"cxPage"_s);
    cxPage->setGeometry(8, 44, 454, 348);

    // Page "Bağlan".
    auto* connectPage = new QWidget;
    connectPage->setObjectName(u"tsBaglan"_s);
    cbTerminal = new QGroupBox(texts::installPlace(), connectPage);
    cbTerminal->setObjectName(u"cbTerminal"_s);
    cbTerminal->setGeometry(16, 10, 416, 52);
    m_installPlace = new QButtonGroup(this);
    auto* mainComputer = new QRadioButton(texts::mainComputer(), cbTerminal);
    mainComputer->setObjectName(u"cbTerminal_AnaMakine"_s);
    mainComputer->setGeometry(16, 22, 180, 22);
    auto* terminal = new QRadioButton(texts::terminal(), cbTerminal);
    terminal->setObjectName(u"cbTerminal_Terminal"_s);
    terminal->setGeometry(216, 22, 180, 22);
    m_installPlace->addButton(mainComputer, 0);
    m_installPlace->addButton(terminal, 1);
    terminal->setChecked(true);

    editServer = edit(connectPage, u"editServer"_s, u"lblServer"_s, texts::serverLabel(), 76);
    editUser = edit(connectPage, u"editUser"_s, u"lblUser"_s, texts::userLabel(), 108);
    editUser->setText(texts::defaultUser());
    editPass = edit(connectPage, u"editPass"_s, u"lblPass"_s, texts::passwordLabel(), 140);
    editPass->setEchoMode(QLineEdit::Password);
    showPasswordAsStars(*editPass);

    cbKaydet = checkBox(connectPage, u"cbKaydet"_s, texts::saveParameters(), true);
    cbKaydet->setGeometry(140, 174, 290, 22);
    cbFirmalar = checkBox(connectPage, u"cbFirmalar"_s, texts::createCompanyDatabase(), false);
    cbFirmalar->setGeometry(140, 200, 290, 22);

    btnConnect = glyphButton(connectPage, u"btnConnect"_s, texts::next(), QStyle::SP_ArrowRight, true);
    btnConnect->setGeometry(332, 270, 100, 30);
    Label3 = new QLabel(texts::fixedDate(), connectPage);
    Label3->setObjectName(u"Label3"_s);
    Label3->setGeometry(16, 286, 100, 16);
    BitBtn1 =
        glyphButton(connectPage, u"BitBtn1"_s, texts::saveParametersButton(), QStyle::SP_DialogSaveButton);
    BitBtn1->setGeometry(16, 236, 200, 28);
    BitBtn1->hide();
    Btn43 =
        glyphButton(connectPage, u"Btn43"_s, texts::createAndRecheckButton(), QStyle::SP_FileDialogNewFolder);
    Btn43->setGeometry(224, 236, 200, 28);
    Btn43->hide();
    cxPage->addTab(connectPage, texts::pageConnect());

    // Page "Güncelle".
    auto* updatePage = new QWidget;
    updatePage->setObjectName(u"tsGuncelle"_s);
    cbGuncel = checkBox(updatePage, u"cbGuncel"_s, texts::checkUpdates(), true);
    cbGuncel->setGeometry(40, 40, 360, 22);
    cbKisayol = checkBox(updatePage, u"cbKisayol"_s, texts::createShortcuts(), true);
    cbKisayol->setGeometry(40, 72, 360, 22);
    Button1 = glyphButton(updatePage, u"Button1"_s, texts::next(), QStyle::SP_ArrowRight, true);
    Button1->setGeometry(332, 270, 100, 30);
    BitBtn4 = glyphButton(updatePage, u"BitBtn4"_s, texts::checkUpdates(), QStyle::SP_BrowserReload);
    BitBtn4->setGeometry(40, 236, 260, 28);
    BitBtn4->hide();
    cxPage->addTab(updatePage, texts::pageUpdate());

    // Page "Bitir".
    auto* finishPage = new QWidget;
    finishPage->setObjectName(u"tsBitir"_s);
    cbFirmaAc = checkBox(finishPage, u"cbFirmaAc"_s, texts::openNewCompany(), false);
    cbFirmaAc->setGeometry(40, 40, 360, 22);
    BitBtn3 = glyphButton(finishPage, u"BitBtn3"_s, texts::openCompany(), QStyle::SP_DirOpenIcon);
    BitBtn3->setGeometry(40, 236, 200, 28);
    BitBtn3->hide();
    BitBtn2 = glyphButton(finishPage, u"BitBtn2"_s, texts::finish(), QStyle::SP_DialogOkButton, true);
    BitBtn2->setGeometry(332, 270, 100, 30);
    cxPage->addTab(finishPage, texts::pageFinish());

    // Page "Rapor".
    auto* reportPage = new QWidget;
    reportPage->setObjectName(u"tsRapor"_s);
    Memo1 = new QPlainTextEdit(reportPage);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    readableByKeyboard(*Memo1);
    auto* reportLayout = new QVBoxLayout(reportPage);
    reportLayout->addWidget(Memo1);
    cxPage->addTab(reportPage, texts::pageReport());

    // The install place is one stop of the tab order, at its selected item; the arrow keys move within it.
    connect(m_installPlace, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        m_installPlace->button(id)->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    mainComputer->setFocusPolicy(Qt::ClickFocus);
    // Enter presses a focused page button, and on any other control of a page that page's forward button.
    for (QPushButton* button : {btnConnect, Button1, BitBtn2})
        button->setAutoDefault(true);
    pressOnEnter(*connectPage, *btnConnect);
    pressOnEnter(*updatePage, *Button1);
    pressOnEnter(*finishPage, *BitBtn2);

    connect(m_installPlace, &QButtonGroup::idClicked, this,
            [this] { app::guarded([this] { cbTerminalClick(); }); });
    // The page buttons share one place: input made while a step runs must not press the next page's button.
    connect(btnConnect, &QPushButton::clicked, this,
            [this] { app::runBlockingStep([this] { app::guarded([this] { btnConnectClick(); }); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { app::guarded([this] { BitBtn1Click(); }); });
    connect(Btn43, &QPushButton::clicked, this, [this] { app::guarded([this] { Btn43Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { app::runBlockingStep([this] { app::guarded([this] { Button1Click(); }); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { app::guarded([this] { BitBtn4Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { app::guarded([this] { BitBtn3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { app::runBlockingStep([this] { app::guarded([this] { BitBtn2Click(); }); }); });
    app::centreOnDesktop(*this);
}

void TFFirmaDB::setupDataAccess()
{
    dbFirma = new engine::Database(this);
    dbFirma->setObjectName(u"dbFirma"_s);
    dbFirma->setConnectionName(u"Zorvfirmalar_xxx"_s);
    dbFirma->setDriverName(u"MSSQL"_s);
    dbFirma->setLoginPrompt(false);
    QFirmaDB = new engine::Query(this);
    QFirmaDB->setObjectName(u"QFirmaDB"_s);
    QFirmaDB->setDatabase(dbFirma);
    QFirmaDB->setSql({u"select * from master..sysdatabases where name=:FirmaDB"_s});
    companyDatabase = new CompanyDatabase(
        dbFirma, [this](const QString& line) { appendReport(line); }, this);
}

void TFFirmaDB::FormCreate()
{
    if (edition().EditionIndex == 18)
        cbFirmaAc->hide();
    cxPage->setCurrentIndex(0);
}

void TFFirmaDB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    app::guarded([this] { FormShow(); });
    // Typing goes where the user starts: the server's name when none is known, else the password.
    (editServer->text().isEmpty() ? editServer : editPass)->setFocus();
}

void TFFirmaDB::FormShow()
{
    RxLabel1->setText(texts::title(edition().EditionBrand));
    m_step->readServerName();
    editUser->setText(SqlLoginName());
    if (!m_step->ServerName().isEmpty())
        editServer->setText(m_step->ServerName());
    else
        appendReport(texts::noServerParameter());
}

int TFFirmaDB::cbTerminalItemIndex() const
{
    return m_installPlace->checkedId();
}

void TFFirmaDB::setCbTerminalItemIndex(int index)
{
    if (QAbstractButton* button = m_installPlace->button(index))
        button->click();
}

void TFFirmaDB::cbTerminalClick()
{
    if (cbTerminalItemIndex() == 1) {
        editUser->setText(SqlLoginName());
        cbFirmalar->setChecked(false);
    } else if (cbTerminalItemIndex() == 0) {
        editUser->setText(texts::defaultUser());
        cbFirmalar->setChecked(true);
    }
}

void TFFirmaDB::btnConnectClick()
{
    const app::HourglassCursor hourglass;
    if (m_step->run())
        cxPage->setCurrentIndex(cxPage->currentIndex() + 1);
}

void TFFirmaDB::BitBtn1Click()
{
    m_step->saveParameters();
}

void TFFirmaDB::Btn43Click()
{
    CreateCompanyDatabase();
    m_step->recheck();
}

void TFFirmaDB::CreateCompanyDatabase()
{
    companyDatabase->CreateCompanyDatabase();
}

void TFFirmaDB::RunScriptBatches(engine::Query& Script)
{
    companyDatabase->RunScriptBatches(Script);
}

void TFFirmaDB::SetupSqlLogin(const QString& LoginName)
{
    companyDatabase->SetupSqlLogin(LoginName);
}

void TFFirmaDB::GrantServerRole(const QString& LoginName, const QString& RoleName)
{
    companyDatabase->GrantServerRole(LoginName, RoleName);
}

void TFFirmaDB::Button1Click()
{
    if (cbKisayol->isChecked()) {
        createModuleShortcuts(edition(), app::programFolder());
        appendReport(texts::shortcutsCreated());
    }
    if (cbGuncel->isChecked())
        BitBtn4Click();
    cxPage->setCurrentIndex(cxPage->currentIndex() + 1);
}

void TFFirmaDB::BitBtn4Click()
{
    startModule(edition().ModuleNames[1],
                cbTerminalItemIndex() == 1 ? texts::terminalUpdateArgument() : QString());
}

void TFFirmaDB::BitBtn3Click()
{
    startModule(edition().ModuleNames[11], QString());
}

void TFFirmaDB::BitBtn2Click()
{
    if (cbFirmaAc->isChecked())
        BitBtn3Click();
    close();
}

bool TFFirmaDB::GetInetFile(const QString& Url, const QString& FileName)
{
    return m_step->preparation().GetInetFile(Url, FileName);
}

ConnectionFields TFFirmaDB::connectionFields() const
{
    return {editServer->text(), editUser->text(), editPass->text(), cbKaydet->isChecked(),
            cbFirmalar->isChecked()};
}

void TFFirmaDB::appendReport(const QString& line)
{
    Memo1->appendPlainText(line);
    // The report's cursor follows the appended text to the end of the last line, and the view follows the
    // cursor sideways; at the start of that line it keeps the start of the lines in view.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->moveCursor(QTextCursor::StartOfBlock);
}

// The step clicks the hidden buttons from code: their handlers run inside the press, so that an error they
// raise ends the press with it.
void TFFirmaDB::clickSaveParameters()
{
    BitBtn1Click();
}

void TFFirmaDB::clickCreateAndRecheck()
{
    Btn43Click();
}
