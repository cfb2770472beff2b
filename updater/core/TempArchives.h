#pragma once

#include <QString>

// The program folder's TEMP folder, where each module's archive waits as NAME.tmp; ends with a separator.
QString temporaryFolder();

// The module's archive in Folder: Folder + ModuleName + ".tmp" (Folder ends with a separator). Every path of
// an archive is built here.
QString tempArchiveIn(const QString& Folder, const QString& ModuleName);
// The module's archive in the program folder's TEMP folder.
QString tempArchivePath(const QString& ModuleName);
// The same, relative to the program folder ("TEMP/NAME.tmp").
QString tempArchiveRelativePath(const QString& ModuleName);

// Deletes Folder + Name + ".tmp" when it is there, silently: a leftover archive is overwritten or ignored
// later.
void deleteTempArchive(const QString& Folder, const QString& Name);

// The same, but an archive that stays is logged ("NAME modülü tempden silinemedi"); the caller goes on.
void DosyaSil(const QString& Folder, const QString& Name);
