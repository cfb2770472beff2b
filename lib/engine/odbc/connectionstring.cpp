#include "engine/odbc/connectionstring.h"

#include "engine/engineerror.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace engine::odbc {

QString connectionValue(const QString& field, const QString& value)
{
    if (value.contains(QChar(u'\0')))
        throw EngineError(u"The %1 may not contain a NUL character."_s.arg(field));
    const bool needsBraces = value.isEmpty() || value.contains(u';') || value.front() == u'{' ||
                             value.front().isSpace() || value.back().isSpace();
    if (!needsBraces)
        return value;
    if (value.contains(u'}')) {
        throw EngineError(
            u"The %1 cannot be passed to the ODBC driver: a value holding '}' may not also hold "
            u"';', begin with '{' or begin or end with a blank."_s.arg(field));
    }
    return u'{' + value + u'}';
}

QString connectionString(const ConnectionTarget& target)
{
    QString text;
    const auto add = [&text](const QString& key, const QString& field, const QString& value,
                             bool evenEmpty = false) {
        if (evenEmpty || !value.isEmpty())
            text += key + u'=' + connectionValue(field, value) + u';';
    };
    add(u"DRIVER"_s, u"ODBC driver name"_s, target.driver);
    add(u"SERVER"_s, u"server name"_s,
        target.instance.isEmpty() ? target.host : target.host + u'\\' + target.instance);
    add(u"PORT"_s, u"port"_s, target.port > 0 ? QString::number(target.port) : QString());
    add(u"DATABASE"_s, u"database name"_s, target.database);
    add(u"UID"_s, u"user name"_s, target.user);
    // A login's password may be empty; it is still that login's password.
    add(u"PWD"_s, u"password"_s, target.password, !target.user.isEmpty());
    add(u"TDS_Version"_s, u"TDS version"_s, target.tdsVersion);
    // FreeTDS converts between the server's UTF-16 and its client character set; the engine speaks UTF-16
    // to the driver manager, so this only rules what FreeTDS uses where narrow text is left.
    add(u"ClientCharset"_s, u"client character set"_s, u"UTF-8"_s);
    return text;
}

} // namespace engine::odbc
