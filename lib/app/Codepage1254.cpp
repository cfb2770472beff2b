#include "app/Codepage1254.h"

#include <array>

namespace app {
namespace {

// 0x80..0x9F differ from Latin-1; 0 marks a byte the code page leaves unassigned, which maps to the control
// character of the same number (as Windows converts it), so such bytes survive a read and a write unchanged.
constexpr std::array<char16_t, 32> high80 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};

char16_t decodeByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return high80[b - 0x80] ? high80[b - 0x80] : char16_t(b);
    switch (b) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return b;
    }
}

int encodeChar(char16_t c)
{
    switch (c) {
    case 0x011E:
        return 0xD0;
    case 0x0130:
        return 0xDD;
    case 0x015E:
        return 0xDE;
    case 0x011F:
        return 0xF0;
    case 0x0131:
        return 0xFD;
    case 0x015F:
        return 0xFE;
    case 0xD0:
    case 0xDD:
    case 0xDE:
    case 0xF0:
    case 0xFD:
    case 0xFE:
        return -1; // Latin-1 letters whose places the Turkish letters took
    default:
        break;
    }
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c <= 0x9F && high80[c - 0x80] == 0)
        return c;
    for (std::size_t i = 0; i < high80.size(); ++i)
        if (high80[i] == c && c != 0)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

QByteArray toCp1254(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = encodeChar(ch.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString fromCp1254(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(QChar(decodeByte(static_cast<unsigned char>(b))));
    return out;
}

} // namespace app
