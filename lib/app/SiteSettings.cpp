#include "app/SiteSettings.h"

#include "app/AppTexts.h"
#include "app/Error.h"
#include "app/IniFile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace app {

SiteSettings& siteSettings()
{
    static SiteSettings settings;
    return settings;
}

void SiteSettings::load(const QString& path)
{
    m_path = path;
    m_loadError.clear();
    m_values.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions() & open) {
        m_loadError = texts::siteSettingsReadableByOthers().arg(path);
        return;
    }
    try {
        IniFile ini(path);
        for (const QString& key : ini.readSection(section()))
            m_values.insert(key.toLower(), ini.readString(section(), key, QString()));
    } catch (const Error& e) {
        m_loadError = e.message();
    }
}

QString SiteSettings::require(const QString& key) const
{
    if (!m_loadError.isEmpty())
        throw Error(m_loadError);
    if (!has(key))
        throw Error(texts::siteSettingMissing().arg(key, m_path.isEmpty() ? fileName() : m_path, section()));
    return value(key);
}

} // namespace app
