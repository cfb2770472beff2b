#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

struct EditionRecord;

// The modules of one update run: the edition's names and titles, the versions found on the way and the choice
// of those to update. The road makes one when it starts and hands it from step to step; the edition record
// keeps only what is fixed for the program's life.
struct ModuleSet
{
    QStringList names;
    QStringList titles;
    QStringList webVersions;
    QStringList localVersions;
    QList<QDateTime> webDates; // a null date-time is the "zero" date
    QList<bool> selected;

    // The edition's modules, with nothing found or chosen yet.
    static ModuleSet of(const EditionRecord& edition);

    int count() const { return int(names.size()); }
    bool anySelected() const { return selected.contains(true); }
    // The titles of the chosen modules, in the edition's order.
    QStringList selectedTitles() const;
};
