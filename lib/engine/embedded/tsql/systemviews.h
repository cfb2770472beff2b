#pragma once

#include <QString>
#include <QStringList>

namespace engine::tsql {

// The server's system tables as views over the engine's own data: sysdatabases, syslogins and syslanguages
// from master, sysobjects from each database's catalogue.
struct SystemView
{
    const char* name;
    bool master; // read from master's data, else from the named database's catalogue
    QStringList columns;
    QString sql; // {schema}: the schema it reads (the language list reads none)
};

// The view of that name (case ignored), or nullptr.
const SystemView* systemView(const QString& name);

} // namespace engine::tsql
