#include "VersionList.h"

void ListeDegerBul(const QStringList& Lines, const QString& Key, QString& Value)
{
    Value.clear();
    for (const QString& line : Lines) {
        if (!line.contains(Key, Qt::CaseSensitive))
            continue;
        Value = trimControls(line.mid(Key.size(), 255));
        return;
    }
}
