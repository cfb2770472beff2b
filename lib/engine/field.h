#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace engine {

// One field of the current row, read by name. A null value reads as "", 0 and an invalid
// date-time. A value that cannot be read in the asked form raises EngineError.
class Field
{
public:
    Field() = default;
    Field(const QString& name, const QVariant& value);
    // A value fetched only when it is read (BLOB fields: their bytes stay on disk otherwise).
    static Field deferred(const QString& name, bool isNull, std::function<QVariant()> load);

    QString name() const { return m_name; }
    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;

private:
    QString m_name;
    QVariant m_value;
    bool m_deferredNull = false;
    std::function<QVariant()> m_load;
};

} // namespace engine
