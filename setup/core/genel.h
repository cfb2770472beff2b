#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One row of the edition table: the brand word, the company database and the twelve module names of an
// edition.
struct EditionTableRow
{
    int32_t ModuleCount;
    const char16_t* Brand;
    const char16_t* Database;
    std::array<const char16_t*, 12> ModuleNames; // modules 1 to 12; an empty text where a slot has no module
};

// The editions this wizard can be built for, rows 1 to 18 at positions 0 to 17.
extern const std::array<EditionTableRow, 18> EditionTable;

// The edition the wizard serves, filled once by SelectEdition before any form exists.
struct EditionRecord
{
    int32_t EditionIndex = 0;
    QString EditionBrand;
    QString EditionDatabase;
    int32_t ModuleCount = 0;
    std::array<QString, 13> ModuleNames; // indexed 1 to 12 as the modules are numbered; [0] is unused
};

// The process-wide record.
EditionRecord& edition();

// Copies row `Row` (1 to 18) of the table into the record; another number raises app::Error and leaves the
// record as it was.
void SelectEdition(int32_t Row);

// The product login the wizard creates and the updater connects with. Its password is a site setting shared
// with the updater, never a built-in value: SqlLoginPassword() raises app::Error naming the setting when it
// is missing.
inline QString SqlLoginName()
{
    return QStringLiteral("KARVEXA");
}
QString SqlLoginPassword();

// The wizard hands the downloader a command line with paths in the program folder between double quotes; a
// folder whose name holds one is refused at start with the updater's message. False then: the wizard ends.
bool takeProgramFolder();
