#pragma once

#include <QString>

// Names of the site settings (app::SiteSettings) the programs take their hosts, passwords and addresses from.
namespace siteKeys {
inline QString sqlLoginPassword()
{
    return QStringLiteral("SqlLoginPassword");
}
inline QString interBasePassword()
{
    return QStringLiteral("InterBasePassword");
}
inline QString centralServerName()
{
    return QStringLiteral("CentralServerName");
}
inline QString centralPassword()
{
    return QStringLiteral("CentralPassword");
}
inline QString updateServerRoot()
{
    return QStringLiteral("UpdateServerRoot");
}
inline QString velkamServerHost()
{
    return QStringLiteral("VelkamServerHost");
}
inline QString dralixmServerHost()
{
    return QStringLiteral("DralixmServerHost");
}
// The setup wizard: the host the engine's set-up program is downloaded from, the SHA-256 (hex) that file must
// have before it may run, and the initial password of the rights administrator in edition 18's tables.
inline QString bdeSetupHost()
{
    return QStringLiteral("BdeSetupHost");
}
inline QString bdeSetupSha256()
{
    return QStringLiteral("BdeSetupSha256");
}
inline QString rightsAdminPassword()
{
    return QStringLiteral("RightsAdminPassword");
}
} // namespace siteKeys
