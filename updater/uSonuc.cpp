#include "uSonuc.h"

#include "SelfReplacement.h"
#include "Texts.h"
#include "ULog.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "app/gui/FormControls.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"

#include "app/Dialogs.h"
#include "app/Error.h"
#include "app/Guarded.h"
#include "app/IniFile.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"
#include "engine/query.h"
#include "platform/process.h"
#include "platform/programfolder.h"
#include "platform/system.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <exception>

using namespace Qt::StringLiterals;

TfSonuc* fSonuc = nullptr;

namespace {

// Module archives are made on Windows and carry no execute permission: the module's program file (NAME.exe,
// found as Windows would, without regard to case) is made runnable by those who may read it. The module's
// program file in the folder, found without regard to letter case; empty when it is not there.
QString moduleProgramFile(const QString& folder, const QString& moduleName)
{
    const auto found = platform::findFileNoCase(folder.toStdString(), (moduleName + u".exe"_s).toStdString());
    return found ? QString::fromStdString(*found) : QString();
}

// Archives made on Windows carry no execute bit: without it no installed module could start.
void makeProgramFileRunnable(const QString& path)
{
    if (path.isEmpty())
        return;
    QFileDevice::Permissions permissions =
        QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, permissions))
        throw app::Error(u"'%1' dosyası çalıştırılabilir yapılamıyor."_s.arg(path));
}

} // namespace

bool CreateDOSProcessRedirected(const QString& CommandLine, const QString& OutputFile,
                                const QString& ErrorText)
{
    const app::HourglassCursor hourglass;
    return platform::createDosProcessRedirected(CommandLine.toStdString(), OutputFile.toStdString(),
                                                ErrorText.toStdString(), platform::programFolder());
}

bool TempdenCikart(const QString& ModuleName, const QString& TargetFolder, const QString& Command)
{
    try {
        const QString outputFile = QString::fromStdString(platform::runTempFolder()) + u"/unrar.txt"_s;
        QFile::remove(outputFile); // a stale output must never decide this run; a failure here is harmless
        const QString archive = programFolder() + u"/TEMP/"_s + ModuleName + u".tmp"_s;
        const QString commandLine =
            u"unrar.exe "_s + Command + u" -y \""_s + archive + u"\" \""_s + TargetFolder + u"\""_s;
        CreateDOSProcessRedirected(commandLine, outputFile, QString());
        QFile output(outputFile);
        if (!output.open(QIODevice::ReadOnly))
            throw std::runtime_error(output.errorString().toStdString());
        const QStringList lines = splitLines(QString::fromUtf8(output.readAll()));
        return !lines.isEmpty() && lines.last().contains(texts::successWord(), Qt::CaseSensitive);
    } catch (const std::exception&) {
        // The caller reports the module in its own words; the reason itself is not shown.
        WriteLog(ModuleName + texts::logExtractFailed());
        return false;
    }
}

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
    Panel1->setGeometry(6, 6, 381, 182);
    lboxSonuc = new QListWidget(Panel1);
    lboxSonuc->setObjectName(u"lboxSonuc"_s);
    lboxSonuc->setGeometry(4, 4, 373, 174);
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
    setTabOrder(bbtnGuncelle, bbtnVazgec);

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

void TfSonuc::sqlVerModul(const QString& ModuleName, QString& Version)
{
    fAna->SorguOlustur(*fAna->qryGuncel, ModuleName);
    Version =
        fAna->qryGuncel->eof() ? QString() : trimControls(fAna->qryGuncel->field(u"VERSION"_s).asString());
}

void TfSonuc::IniVersiyonYaz(const QString& ModuleName, const QString& Version)
{
    app::IniFile ini(programFolderFile(edition().ProductIniFile));
    ini.writeString(u"SERVER"_s, ModuleName, Version);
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

void TfSonuc::install()
{
    const EditionRecord& r = edition();
    const QString folder = programFolder();
    bbtnGuncelle->setEnabled(false);
    bbtnVazgec->setEnabled(false);

    // Every running module but the updater itself is ended first, installed or not.
    for (int i = 1; i < r.ModuleCount; ++i)
        fAna->ProgramKapat(r.ModuleWindowClasses[i]);

    for (int j = 1; j < r.ModuleCount; ++j) {
        if (!r.ModuleSelected[j])
            continue;
        showInstalling(r.ModuleNames[j]);
        QString version;
        sqlVerModul(r.ModuleNames[j], version);
        if (TempdenCikart(r.ModuleNames[j], folder, u"x"_s)) {
            makeProgramFileRunnable(moduleProgramFile(folder, r.ModuleNames[j]));
            IniVersiyonYaz(r.ModuleNames[j], version);
        }
    }
    lblSonuc->hide();

    const bool selfUpdate = r.ModuleCount > 0 && r.ModuleSelected[0];
    if (selfUpdate) {
        showInstalling(r.ModuleNames[0]);
        QString version;
        sqlVerModul(r.ModuleNames[0], version);
        // The new program file lands in TEMP; the running one is replaced at the next logon.
        QString newProgram = folder + u"/TEMP/"_s + r.ModuleNames[0] + u".exe"_s;
        if (TempdenCikart(r.ModuleNames[0], folder + u"/TEMP/"_s, u"x"_s)) {
            // Only an archive that really brought the new program file counts as installed: the version
            // recorded here would otherwise never be offered again while the old program goes on running.
            const QString found = moduleProgramFile(folder + u"/TEMP"_s, r.ModuleNames[0]);
            if (!found.isEmpty()) {
                makeProgramFileRunnable(found);
                IniVersiyonYaz(r.ModuleNames[0], version);
                newProgram = found;
            }
        }
        TfModuller::DosyaSil(folder + u"/TEMP/"_s, r.ModuleNames[0]);
        lblSonuc->hide();
        const QString script = writeReplacementScript(folder, r.ModuleNames[0], newProgram);
        scheduleReplacementAtNextLogon(script);
    }

    if (r.ModuleCount > 1 && r.ModuleSelected[1] && fAna->Tag() != 0)
        platform::startDetached((r.ModuleNames[1] + u".exe"_s + u" 1"_s).toStdString(), folder.toStdString());

    app::information(texts::installed());
    if (selfUpdate && app::confirmYesNo(texts::restartQuestion()) == app::DialogButton::Yes) {
        try {
            platform::restartComputer();
        } catch (const std::exception& e) {
            // A refused restart leaves the replacement for the next logon; the installation itself is done.
            app::showError(QString::fromStdString(e.what()));
        }
    }
    fAna->setTag(-1);
    m_closingAfterInstall = true;
    close();
}
