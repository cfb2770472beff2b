#pragma once

// What the benchmarks under bench/ share: the peak resident memory of a step, and source files of a given
// size.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

#include <unistd.h>

namespace bench {

inline constexpr qint64 mib = 1024 * 1024;
inline constexpr qint64 chunk = 64 * 1024;

// The process's peak resident memory since the last resetPeak(), in KiB; -1 when it cannot be read.
inline qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Lets the next step's peak be measured on its own.
inline void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Writes `size` pseudo-random bytes (incompressible, the same on every run) and puts them on disk, so that
// their write-back does not compete with the steps measured afterwards.
inline bool writePseudoRandomFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(chunk, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qint64 written = 0; written < size; written += chunk) {
        for (char& c : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = char(state);
        }
        if (file.write(block.constData(), std::min(chunk, size - written)) < 0)
            return false;
    }
    return file.flush() && ::fsync(file.handle()) == 0;
}

// A plain copy in the same piece size as the engine's, flushed to disk as a database commit is.
inline bool copyFileSynced(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

} // namespace bench
