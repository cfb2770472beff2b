#pragma once

#include <QHash>
#include <QString>

namespace app {

// Values a site supplies and the programs never carry (passwords, hosts, the update server's address). They
// live in one ini file beside the programs, section [Site], readable by its owner only: a file that its group
// or others may read is refused, as ssh does with private keys, so a password never sits readable for
// everyone.
class SiteSettings
{
public:
    static QString fileName() { return QStringLiteral("SiteSettings.ini"); }
    static QString section() { return QStringLiteral("Site"); }

    // Reads the file; a missing file means no settings. Problems are kept and reported by require().
    void load(const QString& path);

    const QString& path() const { return m_path; }
    bool has(const QString& key) const { return m_values.contains(key.toLower()); }
    // The value, or empty when the setting is missing (callers that need it use require()).
    QString value(const QString& key) const { return m_values.value(key.toLower()); }
    // The value, or app::Error with a Turkish text naming the setting and the file.
    QString require(const QString& key) const;
    // Why the file could not be used, or empty.
    const QString& loadError() const { return m_loadError; }

private:
    QString m_path;
    QString m_loadError;
    QHash<QString, QString> m_values; // keys lower-cased
};

SiteSettings& siteSettings();

} // namespace app
