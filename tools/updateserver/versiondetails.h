// The version-details page: answers "version|text" lines for one module from an edition's details file.
#pragma once

#include <QByteArray>
#include <QString>

namespace updateserver {

// Compares dotted versions number by number; a missing or non-numeric part counts as 0.
// Negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);

// detailsFile holds lines "MODULE|VERSION|TEXT" (CR LF or LF; TEXT may hold further '|').
// The answer is "VERSION|TEXT" CR LF for every line of the module whose version is newer than
// sinceVersion, in the file's order; an empty sinceVersion gives all of the module's lines.
// Module names are compared exactly; bytes of TEXT pass through unchanged.
QByteArray versionDetailsAnswer(const QByteArray& detailsFile, const QString& module,
                                const QString& sinceVersion);

} // namespace updateserver
