#pragma once

#include "ModuleSet.h"

#include <QString>

#include <functional>

// Runs a console command hidden, its standard output into OutputFile, and waits; failures raise with the
// texts the user sees, ErrorText appended. The child runs in WorkingFolder (this program's current folder
// when empty). The program shows that it is busy meanwhile.
bool CreateDOSProcessRedirected(const QString& CommandLine, const QString& OutputFile,
                                const QString& ErrorText, const QString& WorkingFolder = QString());

// Runs the extractor on the module's archive in TEMP: "x" unpacks into TargetFolder, "t" tests it. True when
// the extractor ended by itself with 0 and its last printed line holds its success word. Its output goes to
// this run's own temporary folder, never shared with another run.
bool TempdenCikart(const QString& ModuleName, const QString& TargetFolder, const QString& Command);

// Ends the process that owns the first window of the class; a module without a window class has nothing to
// close.
void closeProgramOfWindowClass(const QString& WindowClass);

// Writes the module's installed version into the product's ini file.
void IniVersiyonYaz(const QString& ModuleName, const QString& Version);

// Where the installation shows which module it works on.
class InstallationView
{
public:
    virtual ~InstallationView() = default;
    virtual void showInstalling(const QString& moduleName) = 0;
    virtual void hideInstalling() = 0;
};

// The installation of the selected modules from their archives in TEMP into the program folder, the
// updater's own module scheduled for the next logon; its outcome and the restart question through the dialog
// service.
class Installation
{
public:
    // tableVersion reads a module's version from its table (empty when the table holds no row).
    Installation(InstallationView& view, ModuleSet modules,
                 std::function<QString(const QString&)> tableVersion);

    // Installs every module selected in the set. Errors it does not catch (a version that cannot be read, an
    // ini file that cannot be written) stop it and reach the caller.
    void run();

private:
    InstallationView& m_view;
    const ModuleSet m_modules;
    std::function<QString(const QString&)> m_tableVersion;
};
