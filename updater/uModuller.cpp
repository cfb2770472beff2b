#include "uModuller.h"

#include "ModuleCheckList.h"
#include "ModuleStore.h"
#include "TempArchives.h"
#include "app/ProgramFolder.h"
#include "app/gui/FormControls.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uSonuc.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"
#include "engine/table.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

#include <exception>

using namespace Qt::StringLiterals;

TfModuller* fModuller = nullptr;

TfModuller::TfModuller(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fModuller"_s);
    setWindowTitle(texts::listCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(330, 260);
    // Modal to nothing but itself: the log window that opens during the run must stay usable beside it.
    setWindowModality(Qt::WindowModal);

    Label1 = boldLabel(this, u"Label1"_s, texts::listHeading());
    Label1->setGeometry(12, 8, 300, 18);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setGeometry(12, 30, 306, scrollBoxHeight);
    cboxModuller = createModuleCheckList(ScrollBox1);

    lblMesaj = boldLabel(this, u"lblMesaj"_s, QString(), u"blue"_s);
    lblMesaj->setGeometry(12, 196, 306, 18);
    lblMesaj->hide();

    bbtnileri = glyphButton(this, u"bbtnileri"_s, texts::next(), QStyle::SP_ArrowRight, true);
    bbtnileri->setGeometry(228, 222, 90, 28);
    bbtnVazgec = glyphButton(this, u"bbtnVazgec"_s, texts::cancel(), QStyle::SP_DialogCancelButton);
    bbtnVazgec->setGeometry(132, 222, 90, 28);
    setTabOrder(bbtnVazgec, bbtnileri); // left to right, as they stand
    bbtnileri->setFocus(); // the list opens on its forward button: Enter goes on, as it always did

    tblSQLToTemp = new engine::Table(this);
    tblSQLToTemp->setObjectName(u"tblSQLToTemp"_s);
    tblSQLToTemp->setDatabaseName(u"dbYerelSQL"_s);

    connect(bbtnileri, &QPushButton::clicked, this, &TfModuller::bbtnileriClick);
    connect(bbtnVazgec, &QPushButton::clicked, this, &TfModuller::bbtnVazgecClick);
    app::centreOnDesktop(*this);
}

void TfModuller::fitListToItems()
{
    fitModuleCheckList(cboxModuller);
}

void TfModuller::addModule(const QString& title)
{
    addModuleItem(cboxModuller, title, false);
}

void TfModuller::setModuleChecked(int index, bool checked)
{
    if (QListWidgetItem* item = cboxModuller->item(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfModuller::showStatus(const QString& text)
{
    lblMesaj->setText(text);
    lblMesaj->show();
}

void TfModuller::hideStatus()
{
    lblMesaj->hide();
}

void TfModuller::TempeYukle(const QString& Folder, const QString& ModuleName)
{
    StatusSink& status = *this;
    ModuleStore::TempeYukle(*tblSQLToTemp, Folder, ModuleName, status);
}

void TfModuller::DosyaSil(const QString& Folder, const QString& Name)
{
    deleteTempArchive(Folder, Name);
}

void TfModuller::bbtnileriClick()
{
    // The copy lets window messages through: a second click must not start a second copy and installation.
    bbtnileri->setEnabled(false);
    const ModuleSet& m = m_modules;
    StatusSink& status = *this;
    UpdateRoad::tableToTemp(m, *tblSQLToTemp, status);
    auto* result = new TfSonuc(); // frees itself when closed
    fSonuc = result;
    hide();
    result->showModules(m);
    app::showModal(*result);
    close();
}

void TfModuller::bbtnVazgecClick()
{
    if (app::warningYesNo(texts::cancelQuestion()) == app::DialogButton::Yes) {
        app::application().halt(0);
        return;
    }
}
