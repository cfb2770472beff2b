#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The version details of the modules to update: the request to the update server, its answer as tree texts,
// and the tree saved as a text file.

// The details address of one module: the details service + "modul=" + module + "&version=" + version. The
// values are percent-encoded, so a version read from a site's table can add no parameter of its own; the
// names and versions the service expects (letters, digits, points) pass unchanged.
QString versionDetailsAddress(const QString& detailUrl, const QString& moduleName, const QString& version);

// The version nodes of an answer (code page 1254), in its order: "(v" + version + ") " + text for each line
// up to the first empty line. Text behind a second "|" is not shown; a line without "|" has no text.
QStringList versionDetailTexts(const QByteArray& answer);

// One node of the details tree: its depth (0 for a module) and its text.
struct DetailLine
{
    int level = 0;
    QString text;
};

// The saved text: one line per node, one tab per level, CR LF after each, code page 1254.
QByteArray savedDetailsText(const QList<DetailLine>& lines);

// The file name to write: the chosen name with ".txt" appended unless it already ends in ".txt" in any case.
QString detailsFileName(const QString& chosen);

// Writes the lines to the chosen file (see detailsFileName), replacing an existing one whole, so a failure
// leaves the previous file as it was. Raises app::Error with the text the error box shows.
void saveVersionDetails(const QString& chosen, const QList<DetailLine>& lines);
