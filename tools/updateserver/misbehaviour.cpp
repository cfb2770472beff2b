#include "updateserver/misbehaviour.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace updateserver {

namespace {

bool readNumber(const QString& word, qint64 minimum, qint64* value)
{
    bool ok = false;
    *value = word.toLongLong(&ok);
    return ok && *value >= minimum;
}

// Applies one "WORD [ARGS]" to the misbehaviour; returns an error text or nothing.
QString applyWord(const QStringList& words, Misbehaviour* m)
{
    const QString& word = words.at(1);
    const qsizetype argCount = words.size() - 2;
    auto needArgs = [&](qsizetype n) {
        return argCount == n ? QString() : u"\"%1\" takes %2 argument(s)"_s.arg(word).arg(n);
    };
    qint64 a = 0;
    qint64 b = 0;
    if (word == "status"_L1) {
        if (QString e = needArgs(1); !e.isEmpty())
            return e;
        if (!readNumber(words.at(2), 100, &a) || a > 599)
            return u"\"%1\" is no HTTP status"_s.arg(words.at(2));
        m->errorStatus = int(a);
    } else if (word == "redirect"_L1) {
        if (QString e = needArgs(1); !e.isEmpty())
            return e;
        m->redirectTo = words.at(2);
    } else if (word == "no-content-length"_L1) {
        if (QString e = needArgs(0); !e.isEmpty())
            return e;
        m->omitHeadContentLength = true;
    } else if (word == "announce"_L1) {
        if (QString e = needArgs(1); !e.isEmpty())
            return e;
        if (!readNumber(words.at(2), 0, &a))
            return u"\"%1\" is no size"_s.arg(words.at(2));
        m->headAnnouncedSize = a;
    } else if (word == "short"_L1) {
        if (QString e = needArgs(1); !e.isEmpty())
            return e;
        if (!readNumber(words.at(2), 0, &a))
            return u"\"%1\" is no size"_s.arg(words.at(2));
        m->shortBodyBytes = a;
    } else if (word == "slow"_L1) {
        if (QString e = needArgs(2); !e.isEmpty())
            return e;
        if (!readNumber(words.at(2), 1, &a) || !readNumber(words.at(3), 1, &b) || b > 60000)
            return u"\"slow\" needs a piece size and a pause in milliseconds (at most 60000)"_s;
        m->slowChunkBytes = a;
        m->slowDelayMs = int(b);
    } else if (word == "trickle"_L1) {
        if (QString e = needArgs(1); !e.isEmpty())
            return e;
        if (!readNumber(words.at(2), 1, &a) || a > 60000)
            return u"\"trickle\" needs a pause in milliseconds (at most 60000)"_s;
        m->trickleDelayMs = int(a);
    } else if (word == "stall"_L1) {
        if (QString e = needArgs(0); !e.isEmpty())
            return e;
        m->stallAfterHeaders = true;
    } else {
        return u"unknown misbehaviour \"%1\""_s.arg(word);
    }
    return {};
}

} // namespace

std::optional<QHash<QString, Misbehaviour>> parseMisbehaviours(const QString& text, QString* error)
{
    QHash<QString, Misbehaviour> result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        QString problem = words.size() < 2 ? u"a path and a misbehaviour expected"_s
                                           : applyWord(words, &result[words.at(0)]);
        if (!problem.isEmpty()) {
            if (error)
                *error = u"line %1: %2"_s.arg(i + 1).arg(problem);
            return std::nullopt;
        }
    }
    return result;
}

} // namespace updateserver
