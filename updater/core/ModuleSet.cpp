#include "ModuleSet.h"

#include "uGenel.h"

ModuleSet ModuleSet::of(const EditionRecord& edition)
{
    ModuleSet set;
    const int count = edition.ModuleCount;
    set.names = edition.ModuleNames.mid(0, count);
    set.titles = edition.ModuleTitles.mid(0, count);
    set.webVersions = QStringList(count);
    set.localVersions = QStringList(count);
    set.webDates = QList<QDateTime>(count);
    set.selected = QList<bool>(count, false);
    return set;
}

QStringList ModuleSet::selectedTitles() const
{
    QStringList chosen;
    for (int i = 0; i < count(); ++i)
        if (selected[i])
            chosen << titles[i];
    return chosen;
}
