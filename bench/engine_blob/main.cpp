// Stores archives of 16, 128 and 512 MiB in a module table of the embedded engine and restores them to files,
// the way the web update and the terminal update move them (file -> table in one transaction, table -> file),
// and compares the time with a plain file copy of the same size. Each size is stored and copied in repeated
// pairs (alternating which goes first, as the copy's sync speed varies); every store replaces the release
// the table holds (delete + insert in one transaction), as at a site, and is followed by a checkpoint of its
// own. Prints the medians of throughput, of the ratios to the copy, and each step's highest peak resident
// memory.
//
// Every step starts with the file it reads out of the cache and ends with what it wrote on disk: the copy
// and the restore are timed up to their final fsync, the store up to its commit (which syncs the WAL and
// checkpoints it into the database file). All files lie in WORK_FOLDER, on one file system.
//
//   bench_engine_blob [--pairs N] [WORK_FOLDER]   (5 pairs; default folder: a temporary one under the
//   system's)

#include "engine/admin.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include "benchsite.h"
#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using bench::chunk;
using bench::mib;
using bench::peakResidentKiB;
using bench::resetPeak;

bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    return true;
}

struct Measure
{
    double seconds = 0;
    qint64 peakKiB = 0;
};

Measure measure(const std::function<void()>& step)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    step();
    return {double(timer.nsecsElapsed()) / 1e9, peakResidentKiB()};
}

void dropCaches(const QString& path)
{
    // Only this file's cached pages: keeps every step starting from the same state without root rights.
    // Dirty pages are not dropped, so they are written first.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        ::fsync(file.handle());
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

// The restore writes through a temporary file that is renamed into place and not synced; the copy is
// synced, so the restore is too, to compare like with like.
void syncFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ::fsync(file.handle());
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A fresh folder each run, inside the given one (which picks the file system to measure) or the system's.
    QStringList arguments = application.arguments();
    int pairs = 5;
    if (const qsizetype at = arguments.indexOf(u"--pairs"_s); at > 0 && at + 1 < arguments.size()) {
        pairs = std::max(1, arguments.at(at + 1).toInt());
        arguments.remove(at, 2);
    }
    const QString parent = arguments.size() > 1 ? arguments.at(1) : QDir::tempPath();
    QDir().mkpath(parent);
    QTemporaryDir temporary(parent + u"/bench_engine_blob-XXXXXX"_s);
    if (!temporary.isValid())
        return 1;
    const QString work = temporary.path();
    try {
        if (!bench::createBenchSite(work))
            return 1;
        engine::admin::execute(
            u"BENCH"_s, u"FIRMA"_s,
            u"CREATE TABLE MORDELAN (VERSION varchar(10) primary key not null, TARIH datetime, "
            "DATA image)"_s);

        engine::Database database;
        bench::connectAsProductLogin(database);
        engine::Query remove;
        remove.setDatabase(&database);
        engine::Table table;
        table.setDatabase(&database);

        const auto store = [&](const QString& source) {
            database.startTransaction();
            remove.close();
            remove.sql().clear();
            remove.sql() << u"Delete From MORDELAN"_s;
            remove.execSql();
            table.close();
            table.setTableName(u"MORDELAN"_s);
            table.open();
            table.append();
            table.setField(u"VERSION"_s, u"1.0.0"_s);
            table.loadBlobFromFile(u"DATA"_s, source);
            table.post();
            database.commit();
        };
        const QString databaseFile = work + u"/data/BENCH/firma.db"_s;
        // The engine checkpoints its WAL once it has grown past a limit, so that a small store mostly
        // leaves its archive in the WAL: each store is followed by a checkpoint of its own, timed apart.
        const auto checkpoint = [&] {
            sqlite3* db = nullptr;
            const bool ok =
                sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            if (!ok)
                throw std::runtime_error("the checkpoint failed");
        };

        std::printf(
            "%d store/copy pairs per size, alternating which goes first; medians, peaks the highest\n",
            pairs);
        std::printf("%8s  %10s  %10s  %10s  %10s  %10s  %11s  %11s  %9s  %9s  %9s\n", "size", "copy MiB/s",
                    "store MiB/s", "ckpt s", "store/copy", "+ckpt/copy", "restore/copy", "copy peak",
                    "store peak", "ckpt peak", "rest. peak");
        for (const qint64 size : {16 * mib, 128 * mib, 512 * mib}) {
            const QString source = work + u"/source.tmp"_s;
            const QString copy = work + u"/copy.tmp"_s;
            const QString restored = work + u"/restored.tmp"_s;
            if (!bench::writePseudoRandomFile(source, size))
                throw std::runtime_error("cannot write the source file");
            // The table holds a release of this size, which every timed store replaces.
            store(source);
            checkpoint();

            QList<double> copySeconds, storeSeconds, checkpointSeconds, storeRatios, withCheckpointRatios;
            qint64 copyPeak = 0, storePeak = 0, checkpointPeak = 0;
            for (int i = 0; i < pairs; ++i) {
                Measure copied, stored, checkpointed;
                const auto copyStep = [&] {
                    dropCaches(source);
                    copied = measure([&] {
                        if (!bench::copyFileSynced(source, copy))
                            throw std::runtime_error("copy: cannot copy the source file");
                    });
                    QFile::remove(copy);
                };
                const auto storeStep = [&] {
                    dropCaches(source);
                    stored = measure([&] { store(source); });
                    checkpointed = measure(checkpoint);
                };
                if (i % 2 == 0) {
                    copyStep();
                    storeStep();
                } else {
                    storeStep();
                    copyStep();
                }
                copySeconds.append(copied.seconds);
                storeSeconds.append(stored.seconds);
                checkpointSeconds.append(checkpointed.seconds);
                storeRatios.append(stored.seconds / copied.seconds);
                withCheckpointRatios.append((stored.seconds + checkpointed.seconds) / copied.seconds);
                copyPeak = std::max(copyPeak, copied.peakKiB);
                storePeak = std::max(storePeak, stored.peakKiB);
                checkpointPeak = std::max(checkpointPeak, checkpointed.peakKiB);
            }

            dropCaches(databaseFile);
            dropCaches(databaseFile + u"-wal"_s);
            const Measure restoredStep = measure([&] {
                table.close();
                table.open();
                table.saveBlobToFile(u"DATA"_s, restored);
                syncFile(restored);
            });
            if (!sameContent(source, restored))
                throw std::runtime_error("the restored archive differs from the stored one");

            const double mibs = double(size) / double(mib);
            const double copyMedian = median(copySeconds);
            std::printf("%5lld MiB  %10.1f  %10.1f  %10.3f  %9.2fx  %9.2fx  %10.2fx  %7lld MiB  %7lld MiB  "
                        "%5lld MiB  %5lld MiB\n",
                        static_cast<long long>(size / mib), mibs / copyMedian, mibs / median(storeSeconds),
                        median(checkpointSeconds), median(storeRatios), median(withCheckpointRatios),
                        restoredStep.seconds / copyMedian, static_cast<long long>(copyPeak / 1024),
                        static_cast<long long>(storePeak / 1024),
                        static_cast<long long>(checkpointPeak / 1024),
                        static_cast<long long>(restoredStep.peakKiB / 1024));
            std::fflush(stdout);
            QFile::remove(source);
            QFile::remove(restored);
        }
        table.close();
        database.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_engine_blob: %s\n", e.what());
        return 1;
    }
    engine::Session::setConfigurationFile(QString());
    return 0;
}
