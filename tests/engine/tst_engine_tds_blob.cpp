#include "blobfiles.h"
#include "odbcfixture.h"
#include "tdspeer.h"

#include "engine/database.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::Query;
using engine::Table;

class tst_EngineTdsBlob : public QObject
{
    Q_OBJECT

private slots:
    void blobThroughFreeTdsInPieces();
};

namespace {

// The answers a SQL Server would give to a module table MODUL1 (VERSION primary key, DATA image) holding one
// release whose BLOB is size bytes of the peer's pattern.
TdsPeer::Response moduleTable(const TdsPeer::Request& request, qint64 size)
{
    using Type = TdsPeer::ColumnType;
    TdsPeer::Response response;
    if (request.text.contains(u"WHERE 1 = 0"_s)) {
        response.sets.append({{{u"VERSION"_s, Type::Text}, {u"DATA"_s, Type::Blob}}, {}});
    } else if (request.procedure.contains(u"sp_pkeys"_s) || request.text.contains(u"sp_pkeys"_s)) {
        response.sets.append(
            {{{u"TABLE_QUALIFIER"_s, Type::Text},
              {u"TABLE_OWNER"_s, Type::Text},
              {u"TABLE_NAME"_s, Type::Text},
              {u"COLUMN_NAME"_s, Type::Text},
              {u"KEY_SEQ"_s, Type::Integer},
              {u"PK_NAME"_s, Type::Text}},
             {{u"FIRMAVELKA"_s, u"dbo"_s, u"MODUL1"_s, u"VERSION"_s, qlonglong(1), u"PK"_s}}});
    } else if (request.text.startsWith(u"INSERT"_s)) {
        response.rowCount = 1;
    } else if (request.text.contains(u"CASE WHEN"_s)) {
        response.sets.append(
            {{{u"VERSION"_s, Type::Text}, {u"DATA"_s, Type::Integer}}, {{u"3.0.1"_s, qlonglong(1)}}});
    } else if (request.text.startsWith(u"SELECT [DATA]"_s)) {
        response.sets.append({{{u"DATA"_s, Type::Blob}}, {{size}}});
    }
    return response;
}

} // namespace

void tst_EngineTdsBlob::blobThroughFreeTdsInPieces()
{
    constexpr qint64 size = 32LL * 1024 * 1024;
    TdsPeer peer;
    peer.setResponder([](const TdsPeer::Request& request) { return moduleTable(request, size); });
    OdbcFixture fixture(QByteArray("[Server:PEER]\nBackend=odbc\nDriver=") + OdbcFixture::tdsDriver +
                        "\nHost=127.0.0.1\nPort=" + QByteArray::number(peer.port()) + "\nLoginTimeout=5\n");
    QVERIFY(fixture.ready());
    const QString source = fixture.path(u"MODUL1.tmp"_s);
    const QString target = fixture.path(u"back.tmp"_s);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 at = 0; at < size; at += chunk.size()) {
            for (qint64 k = 0; k < chunk.size(); ++k)
                chunk[k] = TdsPeer::blobByte(at + k);
            QCOMPARE(file.write(chunk), chunk.size());
        }
    }
    const QByteArray sourceSha1 = [&] {
        QFile file(source);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
    }();

    Database db;
    db.setConnectionName(u"dbYerelSQL"_s);
    db.setDriverName(u"MSSQL"_s);
    db.params() = {u"SERVER NAME=PEER"_s, u"DATABASE NAME=FIRMAVELKA"_s, u"USER NAME=KARVEXA"_s,
                   u"PASSWORD=pw"_s,      u"BLOB SIZE=8192"_s,           u"BLOBS TO CACHE=16"_s};
    db.open();
    // Read first: the peak only grows, and storing raises it.
    const qint64 peakBeforeRead = peakResidentKiB();
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(u"MODUL1"_s);
        t.open();
        t.saveBlobToFile(u"DATA"_s, target);
    }
    const qint64 afterRead = peakResidentKiB() - peakBeforeRead;
    QCOMPARE(QFileInfo(target).size(), size);
    {
        QFile file(target);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        QVERIFY(file.open(QIODevice::ReadOnly) && hash.addData(&file));
        QCOMPARE(hash.result(), sourceSha1);
    }
    peer.clear();

    const qint64 peakBefore = peakResidentKiB();
    {
        Table t;
        t.setDatabase(&db);
        t.setTableName(u"MODUL1"_s);
        t.open();
        t.append();
        t.setField(u"VERSION"_s, u"3.0.2"_s);
        t.loadBlobFromFile(u"DATA"_s, source);
        t.post();
    }
    const qint64 afterStore = peakResidentKiB() - peakBefore;
    const QList<TdsPeer::Request> requests = peer.requests();
    const auto insert = std::find_if(requests.begin(), requests.end(), [](const TdsPeer::Request& r) {
        return r.text.startsWith(u"INSERT"_s);
    });
    QVERIFY(insert != requests.end());
    QCOMPARE(insert->parameters.size(), 4); // the statement, its declarations, VERSION, DATA
    QCOMPARE(insert->parameters.at(2).value.toString(), u"3.0.2"_s);
    QCOMPARE(insert->parameters.at(3).size, size);
    QCOMPARE(insert->parameters.at(3).sha1, sourceSha1);

    // The peer gathers the request it decodes (one copy while storing) and generates the BLOB it sends in
    // pieces; the rest is FreeTDS's.
    qInfo("32 MiB through FreeTDS: peak memory grew by %lld KiB storing (the peer holds 32768 of it) and by "
          "%lld KiB reading",
          afterStore, afterRead);
#if !defined(__SANITIZE_ADDRESS__)
    // Measured: FreeTDS gathers a whole value in memory both ways. Sent by data at execution, the pieces are
    // collected before the request goes out; read, a row's value arrives whole before SQLGetData hands out
    // its pieces. So the bound is one copy of the value in the driver (with the peer's own copy on top while
    // storing), and nothing near a second one.
    const qint64 sizeKiB = size / 1024;
    QVERIFY2(afterRead < sizeKiB * 3 / 2, qPrintable(u"reading grew the peak by %1 KiB"_s.arg(afterRead)));
    QVERIFY2(afterStore < sizeKiB * 5 / 2, qPrintable(u"storing grew the peak by %1 KiB"_s.arg(afterStore)));
#endif
}

QTEST_GUILESS_MAIN(tst_EngineTdsBlob)
#include "tst_engine_tds_blob.moc"
