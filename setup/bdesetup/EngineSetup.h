#pragma once

#include <QString>

// The engine's set-up: installs the embedded database engine beside the set-up program (its configuration
// file, its data root and the registry value that names the file) and creates an embedded SQL Server where
// the computer has none. Each step raises engine::EngineError or platform::Error with the text the user sees.
namespace enginesetup {

// The folder the engine is installed into: the set-up program's folder + "/BDE".
QString engineFolder(const QString& programFolder);

// Makes the engine usable: writes the configuration file and the data root when they are missing and points
// the registry at the configuration file. An engine the registry already names with a usable configuration is
// kept as it is; one whose configuration cannot be read is not touched and raises. Returns the configuration
// file in use.
QString installEngine(const QString& engineFolder);

// Whether the installed engine's data root holds a server already.
bool hasServer(const QString& configurationFile);

// A fresh embedded server whose only login is sa with the password given.
void createServer(const QString& configurationFile, const QString& serverName, const QString& saPassword);

} // namespace enginesetup
