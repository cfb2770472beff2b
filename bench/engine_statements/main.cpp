// The cost of statements in the embedded engine:
//  1. one batch of 10 000 and one of 20 000 one-row INSERTs: the time per statement must not grow with the
//     batch;
//  2. autocommit INSERTs, one statement a call, against SQLite's own autocommit INSERTs into a table of the
//     same shape in a file with the same durability settings (WAL, synchronous=FULL), side by side.
// Prints the times and the ratios.
//
//   bench_engine_statements [WORK_FOLDER] [AUTOCOMMIT_ROWS]   (defaults: a temporary folder, 2000)

#include "engine/admin.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"

#include "benchsite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

double seconds(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e9;
}

const QString createTable =
    u"CREATE TABLE ROWS (ID int primary key not null, NAME varchar(40), TARIH datetime)"_s;

QString insertRow(int id)
{
    return u"insert into ROWS (ID, NAME, TARIH) values (%1, 'row %1', '2010-06-03 10:20:30')"_s.arg(id);
}

double engineBatch(engine::Database& database, int statements, int firstId)
{
    QStringList lines;
    for (int i = 0; i < statements; ++i)
        lines.append(insertRow(firstId + i));
    engine::Query query;
    query.setDatabase(&database);
    query.setSql(lines);
    return seconds([&] { query.execSql(); });
}

double engineAutocommit(engine::Database& database, int rows, int firstId)
{
    engine::Query query;
    query.setDatabase(&database);
    query.setSql({u"insert into ROWS (ID, NAME, TARIH) values (:id, :name, '2010-06-03 10:20:30')"_s});
    return seconds([&] {
        for (int i = 0; i < rows; ++i) {
            query.setParam(u"id"_s, firstId + i);
            query.setParam(u"name"_s, u"row %1"_s.arg(firstId + i));
            query.execSql();
        }
    });
}

// SQLite on its own: the engine's settings for a database file (its page size included), one prepared
// statement per INSERT as a client that does not keep statements would run it.
double sqliteAutocommit(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return -1;
    sqlite3_exec(db,
                 "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "PRAGMA journal_size_limit=67108864;"
                 "CREATE TABLE ROWS (ID int NOT NULL PRIMARY KEY, NAME varchar(40), TARIH datetime)",
                 nullptr, nullptr, nullptr);
    const double time = seconds([&] {
        for (int i = 0; i < rows; ++i) {
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(
                db, "insert into ROWS (ID, NAME, TARIH) values (?1, ?2, '2010-06-03T10:20:30.000')", -1,
                &insert, nullptr);
            sqlite3_bind_int(insert, 1, i);
            const QByteArray name = u"row %1"_s.arg(i).toUtf8();
            sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
            sqlite3_finalize(insert);
        }
    });
    sqlite3_close(db);
    return time;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString parent = args.size() > 1 ? args.at(1) : QDir::tempPath();
    const int autocommitRows = args.size() > 2 ? args.at(2).toInt() : 2000;
    QTemporaryDir temporary(parent + u"/bench_engine_statements-XXXXXX"_s);
    if (!temporary.isValid())
        return 1;
    const QString work = temporary.path();
    try {
        if (!bench::createBenchSite(work))
            return 1;
        engine::admin::execute(u"BENCH"_s, u"FIRMA"_s, createTable);
        engine::admin::execute(u"BENCH"_s, u"FIRMA"_s,
                               u"exec sp_addsrvrolemember @loginame = 'KARVEXA', @rolename = 'sysadmin'"_s);

        engine::Database database;
        bench::connectAsProductLogin(database);

        std::printf("one batch of one-row INSERTs\n");
        const double small = engineBatch(database, 10000, 1);
        const double large = engineBatch(database, 20000, 100000);
        std::printf("  10000 statements: %8.3f s  %7.1f us each\n", small, small / 10000 * 1e6);
        std::printf("  20000 statements: %8.3f s  %7.1f us each\n", large, large / 20000 * 1e6);
        std::printf("  20000 / 10000: %.2f (2.00 is linear)\n", large / small);

        std::printf("autocommit INSERTs, %d rows\n", autocommitRows);
        const double ours = engineAutocommit(database, autocommitRows, 1000000);
        const double theirs = sqliteAutocommit(work + u"/plain.db"_s, autocommitRows);
        std::printf("  engine: %8.3f s  %7.1f us each\n", ours, ours / autocommitRows * 1e6);
        std::printf("  SQLite: %8.3f s  %7.1f us each\n", theirs, theirs / autocommitRows * 1e6);
        std::printf("  engine / SQLite: %.2f (goal: at most 1.50)\n", ours / theirs);
        database.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        engine::Session::setConfigurationFile(QString());
        return 1;
    }
    engine::Session::setConfigurationFile(QString());
    return 0;
}
