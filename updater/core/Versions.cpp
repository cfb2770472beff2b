#include "Versions.h"

#include <array>

void Split(QString S, QChar Separator, TStrArray& Parts)
{
    do {
        const qsizetype at = S.indexOf(Separator);
        if (at < 0) {
            Parts.append(S);
            S.clear();
        } else {
            Parts.append(S.left(at));
            S.remove(0, at + 1);
        }
    } while (!S.isEmpty());
}

namespace {

// "0" + the component read as a signed 32-bit decimal; anything else is 0.
int component(const QString& text)
{
    const QString digits = QLatin1Char('0') + text;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 2147483647)
            return 0;
    }
    return int(value);
}

std::array<int, 3> components(const QString& version)
{
    TStrArray parts;
    Split(version + QStringLiteral(".0.0.0"), QLatin1Char('.'), parts);
    return {component(parts[0]), component(parts[1]), component(parts[2])};
}

} // namespace

bool VersiyonKarsilastir(const QString& Current, const QString& Candidate)
{
    const auto current = components(Current);
    const auto candidate = components(Candidate);
    for (std::size_t i = 0; i < 3; ++i) {
        if (candidate[i] != current[i])
            return candidate[i] > current[i];
    }
    return false;
}
