#pragma once

#include "app/RunAndWait.h"
#include "app/SiteKeys.h"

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

// Fills the record for the key from the edition catalogue; an unknown key sets only EditionKey. An
// alias-probed edition whose alias is missing shows a message and ends the program at once; engine errors of
// the per-user edition's query reach the caller.
void SelectEdition(const QString& Key);

// The pharmacy edition's highest user number, from its own company table.
int16_t GetMaxUserCount();
