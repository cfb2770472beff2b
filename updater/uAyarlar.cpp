#include "uAyarlar.h"

#include "ModuleCleanup.h"
#include "ModuleStore.h"
#include "app/ProgramFolder.h"
#include "app/gui/FormControls.h"
#include "app/gui/Glyphs.h"
#include "core/Texts.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/Guarded.h"
#include "app/IniFile.h"
#include "app/gui/Forms.h"
#include "engine/query.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

QPointer<TfAyarlar> fAyarlar;

namespace {

QToolButton* speedButton(QWidget* parent, const QString& name, const QString& hint,
                         QStyle::StandardPixmap glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(app::glyphIcon(glyph));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TfAyarlar::TfAyarlar(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fAyarlar"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::maintenanceCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(388, 266);

    TabAyarlar = new QTabWidget(this);
    TabAyarlar->setObjectName(u"TabAyarlar"_s);
    TabAyarlar->setGeometry(4, 4, 380, 222);
    tsDiger = new QWidget;
    tsDiger->setObjectName(u"tsDiger"_s);
    TabAyarlar->addTab(tsDiger, texts::maintenanceTab());

    Label2 = boldLabel(tsDiger, u"Label2"_s, texts::cleanHeading());
    Label2->setGeometry(6, 4, 240, 18);
    chclbModuller = new QListWidget(tsDiger);
    chclbModuller->setObjectName(u"chclbModuller"_s);
    chclbModuller->setGeometry(6, 24, 236, 144);
    SpeedButton1 =
        speedButton(tsDiger, u"SpeedButton1"_s, texts::checkAllHint(), QStyle::SP_DialogApplyButton);
    SpeedButton1->setGeometry(6, 170, 24, 22);
    SpeedButton2 =
        speedButton(tsDiger, u"SpeedButton2"_s, texts::uncheckAllHint(), QStyle::SP_DialogResetButton);
    SpeedButton2->setGeometry(32, 170, 24, 22);

    cboxTemizle = new QComboBox(tsDiger);
    cboxTemizle->setObjectName(u"cboxTemizle"_s);
    cboxTemizle->setEditable(false);
    cboxTemizle->addItems({texts::cleanOnTerminal(), texts::cleanOnServer(), texts::cleanEverywhere()});
    cboxTemizle->setGeometry(250, 24, 118, 24);
    BitBtn2 = glyphButton(tsDiger, u"BitBtn2"_s, texts::explanation(), QStyle::SP_MessageBoxInformation);
    BitBtn2->setGeometry(250, 130, 118, 28);
    BitBtn1 = glyphButton(tsDiger, u"BitBtn1"_s, texts::cleanUp(), QStyle::SP_TrashIcon);
    BitBtn1->setGeometry(250, 164, 118, 28);

    bbtnKapat = glyphButton(this, u"bbtnKapat"_s, texts::close(), QStyle::SP_DialogCloseButton);
    bbtnKapat->setGeometry(294, 232, 90, 28);

    qryModulSil = new engine::Query(this);
    qryModulSil->setObjectName(u"qryModulSil"_s);
    if (ModuleStore* store = ModuleStore::current())
        qryModulSil->setDatabase(store->dbYerelSQL);

    connect(BitBtn1, &QPushButton::clicked, this, &TfAyarlar::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfAyarlar::BitBtn2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfAyarlar::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfAyarlar::SpeedButton2Click);
    connect(bbtnKapat, &QPushButton::clicked, this, &TfAyarlar::bbtnKapatClick);
    app::centreOnDesktop(*this);
    FormCreate();
}

void TfAyarlar::FormCreate()
{
    // Only the maintenance tab is built: this form keeps no proxy settings.
    cboxTemizle->setCurrentIndex(int(cleanup::Place::Terminal));
    chclbModuller->clear();
    const EditionRecord& r = edition();
    for (int i = 0; i < r.ModuleCount; ++i) {
        auto* item = new QListWidgetItem(r.ModuleTitles[i], chclbModuller);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfAyarlar::BitBtn1Click()
{
    if (app::confirmYesNo(texts::cleanQuestion()) != app::DialogButton::Yes)
        return;
    app::guarded([this] { cleanCheckedModules(); });
}

void TfAyarlar::cleanCheckedModules()
{
    EditionRecord& r = edition();
    // Unlike the update modes, the clean-up looks the server name up in every edition.
    r.LocalServerName = YerelServerAdiBul();
    if (app::application().terminated())
        return; // no server name: the program ends and no module is cleaned
    ModuleStore::YerelSQLParametreBaglan(*ModuleStore::current()->dbYerelSQL);
    if (app::application().terminated())
        return; // no connection: likewise

    QList<bool> checked(r.ModuleCount, false);
    for (int i = 0; i < r.ModuleCount && i < chclbModuller->count(); ++i)
        checked[i] = chclbModuller->item(i)->checkState() == Qt::Checked;
    const cleanup::Actions actions{
        .deleteRows =
            [this](const QString& moduleName) { ModuleStore::deleteRows(*qryModulSil, moduleName); },
        .clearVersion = [this](const QString& moduleName) { IniVersiyonSil(moduleName); },
    };
    const bool succeeded = cleanup::cleanModules(r.ModuleNames.mid(0, r.ModuleCount), checked,
                                                 cleanup::Place(cboxTemizle->currentIndex()), actions);
    app::plainMessage(succeeded ? texts::cleanDone() : texts::cleanFailed());
}

void TfAyarlar::IniVersiyonSil(const QString& ModuleName)
{
    app::IniFile ini(app::programFolderFile(edition().ProductIniFile));
    ini.writeString(u"SERVER"_s, ModuleName, QString());
}

void TfAyarlar::BitBtn2Click()
{
    app::information(texts::cleanExplanation());
}

void TfAyarlar::SpeedButton1Click()
{
    setAllChecks(true);
}

void TfAyarlar::SpeedButton2Click()
{
    setAllChecks(false);
}

void TfAyarlar::setAllChecks(bool checked)
{
    for (int i = 0; i < chclbModuller->count(); ++i)
        chclbModuller->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfAyarlar::bbtnKapatClick()
{
    close();
}
