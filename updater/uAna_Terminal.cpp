// The main form's module-table access and the terminal update (unit uAna).

#include "uAna.h"

#include "CommandLine.h"
#include "Feedback.h"
#include "Installation.h"
#include "ModuleStore.h"
#include "TempArchives.h"
#include "VersionList.h"
#include "app/ProgramFolder.h"
#include "core/Texts.h"
#include "uGenel.h"
#include "uModuller.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "app/gui/Forms.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "platform/windows.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QScopeGuard>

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
    return m_road->moduleNewer(*fModuller, ModuleName, Title, InstalledVersion, Index);
}

void TfAna::BayiSQLToTerminal()
{
    const EditionRecord& r = edition();
    auto list = std::make_unique<TfModuller>();
    fModuller = list.get();
    // The list goes with this call on every path, an error's included: nothing may reach it afterwards.
    const auto forget = qScopeGuard([] { fModuller = nullptr; });
    m_road->terminalSelection(*fModuller);
    const ModuleSet& m = m_road->modules();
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
    return UpdateRoad::clientNumber();
}

void TfAna::HadrusModulleriniAyarla()
{
    m_road->keepTheClientsModule(*fModuller);
}
