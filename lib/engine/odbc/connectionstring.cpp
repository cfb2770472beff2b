#include "engine/odbc/connectionstring.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::odbc {

QString connectionValue(const QString& value)
{
    if (value.contains(QChar(u'\0')))
        throw EngineError(u"A connection value may not contain a NUL character."_s);
    static const QString special = u"[]{}(),;?*=!@"_s;
    const bool plain = !value.isEmpty() && !value.front().isSpace() && !value.back().isSpace() &&
                       std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (plain)
        return value;
    QString escaped = value;
    escaped.replace(u"}"_s, u"}}"_s);
    return u'{' + escaped + u'}';
}

QString connectionString(const ConnectionTarget& target)
{
    QStringList parts;
    const auto add = [&parts](const QString& key, const QString& value, bool evenEmpty = false) {
        if (evenEmpty || !value.isEmpty())
            parts.append(key + u'=' + connectionValue(value));
    };
    add(u"DRIVER"_s, target.driver);
    add(u"SERVER"_s, target.instance.isEmpty() ? target.host : target.host + u'\\' + target.instance);
    add(u"PORT"_s, target.port > 0 ? QString::number(target.port) : QString());
    add(u"DATABASE"_s, target.database);
    add(u"UID"_s, target.user);
    // A login's password may be empty; it is still that login's password.
    add(u"PWD"_s, target.password, !target.user.isEmpty());
    add(u"TDS_Version"_s, target.tdsVersion);
    // The narrow ODBC calls carry UTF-8 both ways, so Turkish letters in names, values and messages survive.
    add(u"ClientCharset"_s, u"UTF-8"_s);
    return parts.join(u';');
}

} // namespace engine::odbc
