#include "blobfiles.h"
#include "enginecalls.h"
#include "enginefixture.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::EngineError;
using engine::Query;
using engine::Table;

namespace {

constexpr qint64 blobSize = 64LL * 1024 * 1024;

} // namespace

class tst_EngineBlob : public QObject
{
    Q_OBJECT

private slots:
    void largeBlobRoundTripsWithBoundedMemory();
    void failedSaveLeavesTargetFileUntouched();
    void nullBlobSavesEmptyFile();
};

void tst_EngineBlob::largeBlobRoundTripsWithBoundedMemory()
{
    EngineFixture fixture;
    QVERIFY(fixture.ready());
    const QString source = fixture.path(u"MODUL1.tmp"_s);
    const QString target = fixture.path(u"back.tmp"_s);
    writeRandomFile(source, blobSize);
    const QByteArray expected = sha256Of(source);

    QElapsedTimer timer;
    timer.start();
    const qint64 peakBefore = peakResidentKiB();
    QVERIFY(peakBefore > 0);
    {
        auto writer = mssqlDatabase(u"dbTempToYerelSQL"_s, EngineFixture::goodParams());
        Table t;
        t.setDatabase(writer.get());
        t.setTableName(u"MODUL1"_s);
        t.open();
        t.append();
        t.setField(u"VERSION"_s, u"3.0.1"_s);
        t.setField(u"TARIH"_s, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        t.loadBlobFromFile(u"DATA"_s, source);
        t.post();
        QVERIFY(!t.field(u"DATA"_s).isNull());
    }
    {
        auto reader = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
        Table tblSQLToTemp;
        tblSQLToTemp.setDatabaseName(u"dbYerelSQL"_s);
        tblSQLToTemp.setTableName(u"MODUL1"_s);
        tblSQLToTemp.open();
        QVERIFY(!tblSQLToTemp.isEmpty());
        QCOMPARE(tblSQLToTemp.field(u"VERSION"_s).asString(), u"3.0.1"_s);
        tblSQLToTemp.saveBlobToFile(u"DATA"_s, target);
    }
    const qint64 growthKiB = peakResidentKiB() - peakBefore;
    qInfo("64 MiB stored and saved back in %lld ms; peak memory grew by %lld KiB", timer.elapsed(),
          growthKiB);

    QCOMPARE(QFileInfo(target).size(), blobSize);
    QCOMPARE(sha256Of(target), expected);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so the peak says nothing here.
    qInfo("memory bound not checked under AddressSanitizer");
#else
    QVERIFY2(growthKiB < 16 * 1024, qPrintable(u"peak memory grew by %1 KiB"_s.arg(growthKiB)));
#endif
}

void tst_EngineBlob::failedSaveLeavesTargetFileUntouched()
{
    EngineFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query seed;
    seed.setDatabase(db.get());
    seed.setSql({u"insert into MODUL1 (VERSION, DATA) values ('1', 0x00010203)"_s});
    seed.execSql();
    const QString target = fixture.path(u"old.tmp"_s);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("previous archive");
    }
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    // The row goes away between positioning on it and saving it.
    seed.setSql({u"delete from MODUL1"_s});
    seed.execSql();
    bool raised = false;
    try {
        t.saveBlobToFile(u"DATA"_s, target);
    } catch (const EngineError& e) {
        raised = true;
        QCOMPARE(e.message(), u"The record is no longer in table 'MODUL1'."_s);
    }
    QVERIFY(raised);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous archive"));
    QCOMPARE(QDir(fixture.path(QString())).entryList({u"old.tmp*"_s}, QDir::Files).size(), 1);
}

void tst_EngineBlob::nullBlobSavesEmptyFile()
{
    EngineFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, EngineFixture::goodParams());
    Query seed;
    seed.setDatabase(db.get());
    seed.setSql({u"insert into MODUL1 (VERSION) values ('1')"_s});
    seed.execSql();
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    QVERIFY(t.field(u"DATA"_s).isNull());
    const QString target = fixture.path(u"empty.tmp"_s);
    t.saveBlobToFile(u"DATA"_s, target);
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
}

QTEST_GUILESS_MAIN(tst_EngineBlob)
#include "tst_engine_blob.moc"
