#pragma once

#include <QString>

namespace app {

// The program folder (the folder of the running program file, no trailing separator) and its files, whose
// names are compared without regard to case as on Windows.
QString programFolder();
// The path of a file in the program folder: the existing file whatever its case, else folder + "/" + name.
QString programFolderFile(const QString& name);
// Writes the carried program of resource `resourceName` (see carriedResource) into the program folder as
// `fileName` unless a file of that name is there; raises platform::Error, or app::Error for a missing
// resource.
void writeCarriedProgram(const QString& fileName, const QString& resourceName);

// The refusal for the running program's folder, or an empty text when its name holds a double quote, which
// would break the command lines that carry its paths between double quotes.
QString programFolderRefusal();

} // namespace app
