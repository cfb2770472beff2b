// The main form's module-table access and the terminal update (unit uAna).

#include "uAna.h"

#include "CommandLine.h"
#include "Feedback.h"
#include "Installation.h"
#include "ModuleStore.h"
#include "SelfReplacement.h"
#include "TempArchives.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uModuller.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "app/SiteSettings.h"
#include "app/gui/Forms.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "platform/registry.h"
#include "platform/windows.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

bool TfAna::VersiyonKarsilastir(const QString& Current, const QString& Candidate)
{
    return ::VersiyonKarsilastir(Current, Candidate);
}

void TfAna::YerelSQLParametreBaglan(engine::Database& Database)
{
    ModuleStore::YerelSQLParametreBaglan(Database);
}

void TfAna::SorguOlustur(engine::Query& Query, const QString& ModuleName)
{
    ModuleStore::SorguOlustur(Query, ModuleName);
}

void TfAna::VersiyonBulSQL(engine::Query& Query, const QString& ModuleName, TVersionTarih& Result)
{
    ModuleStore::VersiyonBulSQL(Query, ModuleName, Result);
}

bool TfAna::ModulGuncelmi(const QString& ModuleName, const QString& Title, const QString& InstalledVersion,
                          int16_t Index)
{
    fModuller->addModule(Title);
    bool selected = false;
    try {
        selected = VersiyonKarsilastir(InstalledVersion, m_road->store().tableVersion(ModuleName));
    } catch (const std::exception&) {
        // A missing or unreadable table means the module is not newer; nothing is shown or logged.
        selected = false;
    }
    fModuller->setModuleChecked(Index, selected);
    return selected;
}

void TfAna::BayiSQLToTerminal()
{
    EditionRecord& r = edition();
    ModuleSet& m = m_road->modules();
    m = ModuleSet::of(r);
    QStringList installedVersions(r.ModuleCount);
    if (r.ProductIniFile != u"WemuSoft.ini"_s)
        r.LocalServerName = YerelServerAdiBul();
    {
        const app::IniFile ini(app::programFolderFile(r.ProductIniFile));
        for (int i = 0; i < r.ModuleCount; ++i)
            installedVersions[i] = ini.readString(u"SERVER"_s, r.ModuleNames[i], QString());
    }
    // A new updater already waiting for the next logon is not offered again meanwhile.
    if (r.ModuleCount > 0) {
        const QString waiting =
            pendingUpdaterVersion(app::programFolder(), temporaryFolder() + r.ModuleNames[0] + u".exe"_s);
        if (!waiting.isEmpty())
            installedVersions[0] = waiting;
    }
    YerelSQLParametreBaglan(*m_road->store().dbYerelSQL);

    auto list = std::make_unique<TfModuller>();
    fModuller = list.get();
    for (int i = 0; i < m.count(); ++i)
        m.selected[i] = ModulGuncelmi(m.names[i], m.titles[i], installedVersions[i], int16_t(i));
    if (r.LocalDatabase == u"ECZ"_s)
        HadrusModulleriniAyarla();

    const bool anySelected = m.anySelected();
    if (TerminalUpdateArgument(programArguments())) {
        if (!anySelected) {
            app::application().terminate();
        } else {
            ProgramKapat(r.CompanySelectWindowClass);
            ProgramKapat(r.PasswordDialogWindowClass);
        }
    }
    fModuller->setModules(m);
    fModuller->fitListToItems();
    hide();
    if (!(TerminalUpdateArgument(programArguments()) && !anySelected))
        app::showModal(*fModuller);
    fModuller = nullptr;
    list.reset();

    // Closing the main form ends the program; answered No, the form comes back usable instead of leaving the
    // program running without any window, or behind a disabled form with nothing left to do.
    if (!close() && !app::application().terminated()) {
        modeChoiceAgain();
        show();
    }
}

void TfAna::DosyaSil(const QString& Folder, const QString& Name)
{
    ::DosyaSil(Folder, Name);
}

void TfAna::ProgramKapat(const QString& WindowClass)
{
    closeProgramOfWindowClass(WindowClass);
}

int16_t TfAna::HangiKullaniciBul()
{
    int client = 0;
    try {
        platform::Registry registry(platform::Hive::LocalMachine);
        if (registry.openKey("\\Software\\Zorvalin\\HadrusSoft\\", false)) {
            bool ok = false;
            client = QString::fromStdString(registry.readString("Client")).trimmed().toInt(&ok);
            if (!ok)
                client = 0;
        }
    } catch (const std::exception&) {
        client = 0; // a value that cannot be read is client 0
    }
    return int16_t(std::clamp(client, 0, 5));
}

void TfAna::HadrusModulleriniAyarla()
{
    const EditionRecord& r = edition();
    QList<bool>& selected = m_road->modules().selected;
    const int c = HangiKullaniciBul();
    const auto checkItem = [](int index, bool on) { fModuller->setModuleChecked(index, on); };
    if (2 + c >= r.ModuleCount)
        return;
    const bool s = selected[2 + c];
    for (int i = 0; i <= r.UserModuleCount && 2 + i < r.ModuleCount; ++i) {
        selected[2 + i] = false;
        checkItem(2 + i, false);
    }
    selected[2 + c] = s;
    checkItem(2 + c, s);
}
