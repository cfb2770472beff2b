#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The per-edition settings that SelectEdition fills once at start-up and every form reads.
struct EditionRecord
{
    int32_t ModuleCount = 0;
    QString EditionKey;
    QString DbDriver;
    QStringList ModuleNames;
    QStringList ModuleTitles;
    QStringList ModuleWindowClasses;
    QStringList WebVersions;
    QStringList LocalVersions;
    QList<QDateTime> WebVersionDates; // a null date-time is the "zero" date
    QList<bool> ModuleSelected;
    QString CompanySelectWindowClass;
    QString PasswordDialogWindowClass;
    QString LocalServerName;
    QString LocalDatabase;
    QString LocalUserName;
    QString LocalPassword;
    QString CentralServerName;
    QString CentralDatabase;
    QString CentralUserName;
    QString CentralPassword;
    QString WebBaseUrl;
    QString VersionDetailUrl;
    QString ProductIniFile;
    int16_t UserModuleCount = 0;
};

// The process-wide record.
EditionRecord& edition();

// Fills the record for the key from the edition catalogue; an unknown key sets only EditionKey. An alias-probed
// edition whose alias is missing shows a message and ends the program at once; engine errors of the per-user
// edition's query reach the caller.
void SelectEdition(const QString& Key);

// The pharmacy edition's highest user number, from its own company table.
int16_t GetMaxUserCount();

// Starts the command line as a child process in a console window of its own and waits for it without a time
// limit: 0 when it was started and has ended (whatever its exit code), 1 when it cannot be started. A command
// line longer than 512 characters is refused with platform::ProcessError, never cut.
int RunAndWait(const QString& CommandLine, int16_t ShowState);

// Names of the site settings the record takes its hosts, passwords and the update server's address from.
namespace siteKeys {
inline QString sqlLoginPassword() { return QStringLiteral("SqlLoginPassword"); }
inline QString interBasePassword() { return QStringLiteral("InterBasePassword"); }
inline QString centralServerName() { return QStringLiteral("CentralServerName"); }
inline QString centralPassword() { return QStringLiteral("CentralPassword"); }
inline QString updateServerRoot() { return QStringLiteral("UpdateServerRoot"); }
inline QString velkamServerHost() { return QStringLiteral("VelkamServerHost"); }
inline QString dralixmServerHost() { return QStringLiteral("DralixmServerHost"); }
} // namespace siteKeys
