#pragma once

#include <QList>
#include <QString>

// The editions the updater can be built for, as data: each entry names its kind and values, and SelectEdition
// turns an entry into the edition record. New editions are rows here, not code paths.
namespace catalogue {

enum class EntryKind
{
    FixedSqlServer,
    FixedInterBase,
    AliasProbed,
    PerUser,
    Empty
};

struct Module
{
    QString name;
    QString title;
    QString windowClass;
};

// A database and the login that reaches it; hosts and passwords are site settings, never catalogue values.
struct Login
{
    QString database;
    QString userName;
};

struct Entry
{
    QString key;
    EntryKind kind = EntryKind::Empty;
    QString iniFile;
    QList<Module> modules;
    // The local database and login; in alias-probed entries those of the SQL Server arm.
    Login local;
    Login central;
    QString webPath; // appended to the update server's root address
    QString probedAlias;
    // Per-user entries: the module list for the highest user number (0 to 5).
    QList<Module> (*perUserModules)(int userModuleCount) = nullptr;
};

// All entries in lookup order.
const QList<Entry>& entries();

} // namespace catalogue
