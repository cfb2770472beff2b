#include "engine/field.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

Field::Field(const QString& name, const QVariant& value) : m_name(name), m_value(value) {}

Field Field::deferred(const QString& name, bool isNull, std::function<QVariant()> load)
{
    Field field(name, QVariant());
    field.m_deferredNull = isNull;
    if (!isNull)
        field.m_load = std::move(load);
    return field;
}

bool Field::isNull() const
{
    if (m_load)
        return false;
    return m_deferredNull || !m_value.isValid() || m_value.isNull();
}

QVariant Field::value() const
{
    return m_load ? m_load() : m_value;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(std::llround(v.toDouble()));
    default: {
        bool ok = false;
        const QString text = asString().trimmed();
        const qint64 result = text.toLongLong(&ok);
        if (!ok)
            throw EngineError(texts::format(Text::NotAnInteger, {text, m_name}));
        return result;
    }
    }
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString text = asString().trimmed();
    QDateTime result = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!result.isValid()) {
        // SQL Server's own text form puts a blank between date and time.
        QString isoText = text;
        if (isoText.size() > 10 && isoText.at(10) == u' ')
            isoText[10] = u'T';
        result = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    }
    if (!result.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            result = date.startOfDay();
    }
    if (!result.isValid())
        throw EngineError(texts::format(Text::NotADateTime, {text, m_name}));
    return result;
}

} // namespace engine
