#pragma once

#include <QString>
#include <QStringList>

namespace app {

// An ini file with the behaviour of the Windows profile API: sections and keys compared without regard to
// case, values trimmed (and a pair of enclosing quotes removed), a missing key gives the default, every write
// goes to disk at once with CR LF, all other lines are kept as they were, and the file is replaced atomically
// (written beside it, synced, checked, renamed) so that neither a crash nor a full disk leaves half an ini
// file. A file is UTF-8 when it begins with a UTF-8 byte-order mark and the rest is valid UTF-8, otherwise
// code page 1254 (the mark, if any, kept in front). The parsed file is kept for the process, per path, and
// read again only when the file on disk changed (size and times); a write updates the kept copy with the
// file. Thread-safe.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return m_path; }

    // A file that does not exist reads as empty; one that exists but cannot be read raises app::Error.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const;

    // Raises app::Error with the reason when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QString m_path;
};

} // namespace app
