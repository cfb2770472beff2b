#include "engine/texts.h"

namespace engine::texts {

namespace {

constexpr Entry table[] = {
#define VELKA_ENGINE_TEXT_ENTRY(id, number, severity, text) {number, severity, text},
    VELKA_ENGINE_TEXTS(VELKA_ENGINE_TEXT_ENTRY)
#undef VELKA_ENGINE_TEXT_ENTRY
};

} // namespace

const Entry& entry(Text text)
{
    return table[int(text)];
}

std::span<const Entry> entries()
{
    return table;
}

QString format(Text text, std::initializer_list<Field> fields)
{
    const QString pattern = QString::fromUtf16(entry(text).text);
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1) >= u'1' && pattern.at(i + 1) <= u'9') {
            const qsizetype index = pattern.at(i + 1).unicode() - u'1';
            if (index < qsizetype(fields.size()))
                result += (fields.begin() + index)->text();
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace engine::texts
