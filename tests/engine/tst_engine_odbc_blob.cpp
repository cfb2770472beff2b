#include "blobfiles.h"
#include "odbcfixture.h"

#include "engine/database.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::Query;
using engine::Table;

namespace {

constexpr qint64 blobSize = 64LL * 1024 * 1024;

} // namespace

class tst_EngineOdbcBlob : public QObject
{
    Q_OBJECT

private slots:
    void largeBlobRoundTripsWithBoundedMemory();
};

void tst_EngineOdbcBlob::largeBlobRoundTripsWithBoundedMemory()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    const QString source = fixture.path(u"MODUL1.tmp"_s);
    const QString target = fixture.path(u"back.tmp"_s);
    writeRandomFile(source, blobSize);
    const QByteArray expected = sha256Of(source);

    Database db;
    db.setConnectionName(u"dbYerelSQL"_s);
    db.setDriverName(u"MSSQL"_s);
    db.params() = fixture.params();
    {
        Query create;
        create.setDatabase(&db);
        create.setSql({u"CREATE TABLE MODUL1 (VERSION varchar(10) primary key not null, TARIH datetime, "
                       "DATA longvarbinary)"_s});
        create.execSql();
    }
    QElapsedTimer timer;
    timer.start();
    const qint64 peakBefore = peakResidentKiB();
    QVERIFY(peakBefore > 0);
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(u"MODUL1"_s);
        t.open();
        t.append();
        t.setField(u"VERSION"_s, u"3.0.1"_s);
        t.loadBlobFromFile(u"DATA"_s, source);
        t.post();
    }
    const qint64 afterStore = peakResidentKiB() - peakBefore;
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(u"MODUL1"_s);
        t.open();
        QCOMPARE(t.field(u"VERSION"_s).asString(), u"3.0.1"_s);
        t.saveBlobToFile(u"DATA"_s, target);
    }
    const qint64 growthKiB = peakResidentKiB() - peakBefore;
    qInfo("64 MiB stored and saved back in %lld ms; peak memory grew by %lld KiB (%lld KiB after storing)",
          timer.elapsed(), growthKiB, afterStore);

    QCOMPARE(QFileInfo(target).size(), blobSize);
    QCOMPARE(sha256Of(target), expected);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so the peak says nothing here.
    qInfo("memory bound not checked under AddressSanitizer");
#else
    // SQLite binds a value whole, so its ODBC driver gathers the pieces sent to it (and SQLite copies them
    // once more); reading, the driver and SQLite hold about three copies. The bounds leave room for those and
    // for nothing near a whole copy of the engine's own in either direction.
    const qint64 blobKiB = blobSize / 1024;
    QVERIFY2(afterStore < blobKiB * 5 / 2, qPrintable(u"storing grew the peak by %1 KiB"_s.arg(afterStore)));
    QVERIFY2(growthKiB < blobKiB * 7 / 2,
             qPrintable(u"the round trip grew the peak by %1 KiB"_s.arg(growthKiB)));
#endif
}

QTEST_GUILESS_MAIN(tst_EngineOdbcBlob)
#include "tst_engine_odbc_blob.moc"
