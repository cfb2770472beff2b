#include "engineadmintool.h"
#include "enginefixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// It says who runs it; it starts with a comment, which is SQL, not an option.
const QByteArray whoBatch = "-- who runs it\nselect suser_sname() as who\n";

} // namespace

class tst_EngineAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void execTakesTheBatchFromEachSource_data();
    void execTakesTheBatchFromEachSource();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_EngineAdmin::init()
{
    m_fixture = std::make_unique<EngineFixture>();
    QVERIFY(m_fixture->ready());
}

void tst_EngineAdmin::cleanup()
{
    m_fixture.reset();
}

void tst_EngineAdmin::execTakesTheBatchFromEachSource_data()
{
    QTest::addColumn<QStringList>("args"); // after "exec"; FILE stands for a file holding the batch
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("passwordVariable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output, or standard error when it fails

    const QByteArray batch = whoBatch;
    const QString sa = u"who\nsa\n"_s;
    const QString karvexa = u"who\nKARVEXA\n"_s;
    const QString pw = QString::fromLatin1(EngineFixture::loginPassword);
    QTest::newRow("the command line's last argument")
        << QStringList{u"SRV1"_s, u"FIRMADB"_s, QString::fromUtf8(batch)} << QByteArray() << QString() << 0
        << sa;
    QTest::newRow("a file") << QStringList{u"--file"_s, u"FILE"_s, u"SRV1"_s, u"FIRMADB"_s} << QByteArray()
                            << QString() << 0 << sa;
    QTest::newRow("standard input") << QStringList{u"--file"_s, u"-"_s, u"SRV1"_s, u"FIRMADB"_s} << batch
                                    << QString() << 0 << sa;
    QTest::newRow("standard input after the password line")
        << QStringList{u"--login"_s, u"KARVEXA"_s, u"--file"_s, u"-"_s, u"SRV1"_s, u"FIRMADB"_s}
        << pw.toUtf8() + "\r\n" + batch << QString() << 0 << karvexa;
    QTest::newRow("all of standard input when the password is in the environment")
        << QStringList{u"--login"_s, u"KARVEXA"_s, u"--file"_s, u"-"_s, u"SRV1"_s, u"FIRMADB"_s} << batch
        << pw << 0 << karvexa;
    QTest::newRow("a file with the password on standard input")
        << QStringList{u"--login"_s, u"KARVEXA"_s, u"--file"_s, u"FILE"_s, u"SRV1"_s, u"FIRMADB"_s}
        << pw.toUtf8() + "\n"
        << QString() << 0 << karvexa;
    QTest::newRow("a file that cannot be read")
        << QStringList{u"--file"_s, u"NOFILE"_s, u"SRV1"_s, u"FIRMADB"_s} << QByteArray() << QString() << 1
        << u"engineadmin: cannot read NOFILE: "_s;
    QTest::newRow("a file and a batch argument at once")
        << QStringList{u"--file"_s, u"FILE"_s, u"SRV1"_s, u"FIRMADB"_s, u"select 1"_s} << QByteArray()
        << QString() << 2 << u"usage:"_s;
}

void tst_EngineAdmin::execTakesTheBatchFromEachSource()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, passwordVariable);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    const QString batchPath = m_fixture->path(u"batch.sql"_s);
    QFile batchFile(batchPath);
    QVERIFY(batchFile.open(QIODevice::WriteOnly));
    batchFile.write(whoBatch);
    batchFile.close();
    const QString missingPath = m_fixture->path(u"nofile.sql"_s);
    for (QString& arg : args) {
        if (arg == u"FILE"_s)
            arg = batchPath;
        else if (arg == u"NOFILE"_s)
            arg = missingPath;
    }
    output.replace(u"NOFILE"_s, missingPath);

    const EngineAdminRun run =
        runEngineAdmin(m_fixture->configPath(), QStringList{u"exec"_s} + args, input, 0, passwordVariable);
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(run.out, output);
    else
        QVERIFY2(run.err.startsWith(output), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_EngineAdmin)
#include "tst_engineadmin.moc"
