#include "RegionalDate.h"

#include "app/RegionalLocale.h"
#include <QDate>

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct DateLayout
{
    QString order; // "DMY", "MDY", "YMD", ...
    QChar separator;
};

DateLayout layoutOf(const QString& format)
{
    DateLayout layout;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const QChar field = c == u'd' ? u'D' : c == u'M' ? u'M' : c == u'y' ? u'Y' : QChar();
        if (!field.isNull()) {
            if (!layout.order.contains(field))
                layout.order.append(field);
        } else if (layout.separator.isNull() && !layout.order.isEmpty() && !c.isLetter()) {
            layout.separator = c;
        }
    }
    return layout;
}

int fullYear(int year, qsizetype digits)
{
    if (digits > 2)
        return year;
    constexpr int window = 50;
    const int base = QDate::currentDate().year() - window;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

} // namespace

QDateTime shortDateWithFormat(const QString& text, const QString& format)
{
    const DateLayout layout = layoutOf(format);
    if (layout.order.size() != 3 || layout.separator.isNull())
        return QDateTime();
    const QStringList parts = text.trimmed().split(layout.separator);
    if (parts.size() != 3)
        return QDateTime();
    int day = 0;
    int month = 0;
    int year = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = !part.isEmpty() && part.size() <= 4;
        for (const QChar c : part)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            return QDateTime();
        const int value = part.toInt();
        switch (layout.order[i].unicode()) {
        case 'D':
            day = value;
            break;
        case 'M':
            month = value;
            break;
        default:
            year = fullYear(value, part.size());
            break;
        }
    }
    const QDate date(year, month, day);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QLocale regionalDateLocale()
{
    return app::regionalLocale();
}

QDateTime regionalShortDate(const QString& text)
{
    const QLocale locale = regionalDateLocale();
    const QDateTime numeric = shortDateWithFormat(text, locale.dateFormat(QLocale::ShortFormat));
    if (numeric.isValid())
        return numeric;
    // Regional settings that write the month as a name.
    const QDate named = locale.toDate(text.trimmed(), QLocale::ShortFormat);
    return named.isValid() ? QDateTime(named, QTime(0, 0)) : QDateTime();
}
