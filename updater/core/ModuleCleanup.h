#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The clean-up of chosen modules, so that the next update fetches or installs them again.
namespace cleanup {

// Where a module is cleaned, in the order of the form's choice list.
enum class Place
{
    Terminal = 0,  // the version recorded as installed on this computer
    Server = 1,    // the release stored in the module's table on the main computer
    Everywhere = 2 // the table's rows first, then the installed version
};

struct Actions
{
    std::function<void(const QString& moduleName)> deleteRows;
    std::function<void(const QString& moduleName)> clearVersion;
};

// Cleans the checked modules in index order. A module whose step fails counts as failed and the next one is
// still cleaned; with Everywhere a failed delete leaves that module's installed version as it was. True when
// every checked module was cleaned.
bool cleanModules(const QStringList& moduleNames, const QList<bool>& checked, Place place,
                  const Actions& actions);

} // namespace cleanup
