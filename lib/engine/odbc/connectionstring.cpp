#include "engine/odbc/connectionstring.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace engine::odbc {

QString connectionValue(const QString& field, const QString& value)
{
    if (value.contains(QChar(u'\0')))
        throw EngineError(texts::format(Text::ConnectionValueWithNul, {field}));
    const bool needsBraces = value.isEmpty() || value.contains(u';') || value.front() == u'{' ||
                             value.front().isSpace() || value.back().isSpace();
    if (!needsBraces)
        return value;
    if (value.contains(u'}')) {
        throw EngineError(texts::format(Text::ConnectionValueWithBrace, {field}));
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
    add(u"DRIVER"_s, texts::format(Text::FieldOdbcDriver), target.driver);
    add(u"SERVER"_s, texts::format(Text::FieldServer),
        target.instance.isEmpty() ? target.host : target.host + u'\\' + target.instance);
    add(u"PORT"_s, texts::format(Text::FieldPort),
        target.port > 0 ? QString::number(target.port) : QString());
    add(u"DATABASE"_s, texts::format(Text::FieldDatabase), target.database);
    add(u"UID"_s, texts::format(Text::FieldUser), target.user);
    // A login's password may be empty; it is still that login's password.
    add(u"PWD"_s, texts::format(Text::FieldPassword), target.password, !target.user.isEmpty());
    add(u"TDS_Version"_s, texts::format(Text::FieldTdsVersion), target.tdsVersion);
    // FreeTDS converts between the server's UTF-16 and its client character set; the engine speaks UTF-16
    // to the driver manager, so this only rules what FreeTDS uses where narrow text is left.
    add(u"ClientCharset"_s, texts::format(Text::FieldClientCharset), u"UTF-8"_s);
    return text;
}

} // namespace engine::odbc
