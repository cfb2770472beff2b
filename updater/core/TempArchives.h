#pragma once

#include <QString>

// The program folder's TEMP folder, where each module's archive waits as NAME.tmp; ends with a separator.
QString temporaryFolder();

// Deletes Folder + Name + ".tmp" when it is there, silently: a leftover archive is overwritten or ignored
// later.
void deleteTempArchive(const QString& Folder, const QString& Name);

// The same, but an archive that stays is logged ("NAME modülü tempden silinemedi"); the caller goes on.
void DosyaSil(const QString& Folder, const QString& Name);
