#include "engine/names.h"

namespace engine {

QString asciiLower(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

bool isSafeObjectName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        const bool allowed = c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'$' ||
                             c == u'#' || c == u'@';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace engine
