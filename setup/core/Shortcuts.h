#pragma once

#include <QString>

#include <cstdint>

struct EditionRecord;

// Writes one shell link to `Target` and returns its path in LinkFile. The link's folder comes from the
// location kind: 0 the desktop, 1 quick launch, 2 send-to, 3 the start menu (each read from the current
// user's registry), 4 SubFolder itself; any other kind has none. With a sub folder and a kind other than 4
// the link lies in that sub folder of the kind's folder. An empty WorkingFolder means the target's own
// folder. The link's file is named after its description. No folder, or a link that cannot be written:
// nothing is written and LinkFile keeps its value.
void CreateShortcut(const QString& Target, uint8_t LocationKind, const QString& SubFolder,
                    const QString& WorkingFolder, const QString& Arguments, const QString& Description,
                    QString& LinkFile);

// The current user's programs folder of the start menu; empty when the registry does not name one.
QString GetProgramsFolder();

// The edition's folder of the start menu below the programs folder: "Zorvalin/" + the product folder.
QString startMenuSubFolder(const EditionRecord& Edition);

// The links of the edition's main modules (modules 3 and 4 on the desktop; 3 to 6 in the start-menu folder,
// which is created with its parents), each to ProgramFolder + name + ".exe" and only for a module that has a
// name.
void createModuleShortcuts(const EditionRecord& Edition, const QString& ProgramFolder);

// Starts a module by its bare name, with the arguments, from the program folder it shares with the wizard,
// and does not wait for it. Whether it started is not reported.
void startModule(const QString& ModuleName, const QString& Arguments);
