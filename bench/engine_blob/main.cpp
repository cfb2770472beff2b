// Stores archives of 16, 128 and 512 MiB in a module table of the embedded engine and restores them to files,
// the way the web update and the terminal update move them (file -> table in one transaction, table -> file),
// and compares the time with a plain file copy of the same size. Prints throughput, the ratio to the copy,
// and the peak resident memory of each step.
//
// Every step starts with the file it reads out of the cache and ends with what it wrote on disk: the copy
// and the restore are timed up to their final fsync, the store up to its commit (which syncs the WAL and
// checkpoints it into the database file). All files lie in WORK_FOLDER, on one file system.
//
//   bench_engine_blob [WORK_FOLDER]      (default: a temporary folder under the system's)

#include "engine/admin.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A fresh folder each run, inside the given one (which picks the file system to measure) or the system's.
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(parent);
    QTemporaryDir temporary(parent + u"/bench_engine_blob-XXXXXX"_s);
    if (!temporary.isValid())
        return 1;
    const QString work = temporary.path();
    const QString config = work + u"/engine.cfg"_s;
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:BENCH]\nBackend=embedded\n");
    }
    engine::Session::setConfigurationFile(config);
    try {
        engine::admin::createServer(u"BENCH"_s, u"bench-sa"_s);
        engine::admin::createDatabase(u"BENCH"_s, u"FIRMA"_s);
        engine::admin::addLogin(u"BENCH"_s, u"KARVEXA"_s, u"bench-login"_s);
        engine::admin::execute(
            u"BENCH"_s, u"FIRMA"_s,
            u"CREATE TABLE MORDELAN (VERSION varchar(10) primary key not null, TARIH datetime, "
            "DATA image)"_s);

        engine::Database database;
        database.setConnectionName(u"bench"_s);
        database.setDriverName(u"MSSQL"_s);
        database.params() << u"SERVER NAME=BENCH"_s << u"DATABASE NAME=FIRMA"_s << u"USER NAME=KARVEXA"_s
                          << u"PASSWORD=bench-login"_s;
        database.open();
        engine::Query remove;
        remove.setDatabase(&database);
        engine::Table table;
        table.setDatabase(&database);

        std::printf("%8s  %12s  %12s  %12s  %11s  %11s  %13s  %13s  %13s\n", "size", "copy MiB/s",
                    "store MiB/s", "restore MiB/s", "store/copy", "restore/copy", "copy peak", "store peak",
                    "restore peak");
        for (const qint64 size : {16 * mib, 128 * mib, 512 * mib}) {
            const QString source = work + u"/source.tmp"_s;
            const QString copy = work + u"/copy.tmp"_s;
            const QString restored = work + u"/restored.tmp"_s;
            if (!bench::writePseudoRandomFile(source, size))
                throw std::runtime_error("cannot write the source file");

            dropCaches(source);
            const Measure copied = measure([&] {
                if (!bench::copyFileSynced(source, copy))
                    throw std::runtime_error("copy: cannot copy the source file");
            });
            QFile::remove(copy);

            dropCaches(source);
            const Measure stored = measure([&] {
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
            });

            const QString databaseFile = work + u"/data/BENCH/firma.db"_s;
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
            std::printf(
                "%5lld MiB  %12.1f  %12.1f  %12.1f  %10.2fx  %10.2fx  %9lld MiB  %9lld MiB  %9lld MiB\n",
                static_cast<long long>(size / mib), mibs / copied.seconds, mibs / stored.seconds,
                mibs / restoredStep.seconds, stored.seconds / copied.seconds,
                restoredStep.seconds / copied.seconds, static_cast<long long>(copied.peakKiB / 1024),
                static_cast<long long>(stored.peakKiB / 1024),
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
