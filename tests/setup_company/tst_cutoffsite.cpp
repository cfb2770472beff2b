// A site creation cut off: the wizard's connection step runs as its own process (sitesetup) and is killed
// while it makes the company database, at several points that the test sees as the database's files grow. The
// next run must finish the site, whatever the point.
#include "companyfixture.h"

#include "SiteCompleteness.h"

#include "engine/database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the creation has written so far. The company database is built under a temporary name, put in place
// and registered in master; its tables then go into its journal, which only grows until the wizard closes it.
struct Progress
{
    bool databaseFile = false; // under either name
    qint64 master = 0;         // master's journal: the registration, then the login
    qint64 tables = 0;         // the company database's journal
};

Progress progressIn(const QString& serverFolder)
{
    Progress progress;
    progress.databaseFile = QFileInfo::exists(serverFolder + u"firmavelka.db"_s) ||
                            QFileInfo::exists(serverFolder + u"firmavelka.db.building"_s);
    progress.master = QFileInfo(serverFolder + u"master.db-wal"_s).size();
    progress.tables = QFileInfo(serverFolder + u"firmavelka.db-wal"_s).size();
    return progress;
}

} // namespace

class TestCutOffSite : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanySite> m_site;
    qint64 m_fullTables = 0; // the most the company database's journal held during a whole creation

    QString serverFolder() const { return m_site->site().path(u"engine/data/SQLHOST/"_s); }

    void startWizard(QProcess& process)
    {
        const QString wizard = m_site->site().programFile(u"sitesetup"_s);
        if (!QFileInfo::exists(wizard))
            QVERIFY(QFile::copy(QStringLiteral(SITESETUP_PATH), wizard));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELKA_REGISTRY_ROOT"_s, m_site->site().path(u"registry"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_site->site().path(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"SITESETUP_PASSWORD"_s, CompanySite::saPassword);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_site->site().programFolder());
        // The kill points are seen by polling the files: on a busy machine the wizard must not outrun the
        // poll past the last point before it closes its journal.
        process.setChildProcessModifier([] { [[maybe_unused]] const int niceness = ::nice(10); });
        process.start(wizard, {CompanySite::serverName});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }

    // Runs the wizard to its end; its report.
    QString runWizard()
    {
        QProcess process;
        startWizard(process);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return u"<the wizard did not finish>"_s;
        }
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return output + u"<exit code %1> "_s.arg(process.exitCode()) +
                   QString::fromUtf8(process.readAllStandardError());
        return output;
    }

    // Everything the site should hold, read as sa.
    QStringList missingParts()
    {
        engine::Database db;
        db.setConnectionName(u"tstCheck"_s);
        db.setDriverName(u"MSSQL"_s);
        db.params() << u"SERVER NAME="_s + CompanySite::serverName << u"USER NAME=sa"_s
                    << u"PASSWORD="_s + CompanySite::saPassword;
        db.open();
        return missingSiteParts(db);
    }

    // A table exists only with its key and indexes: each is made in the batch that makes the table.
    QStringList tablesWithoutTheirKeys()
    {
        QStringList keyless;
        if (m_site->keys(u"FIRMAVELKA"_s, u"FIRMALAR"_s).size() != 2)
            keyless.append(u"FIRMALAR"_s);
        for (int j = 1; j <= edition().ModuleCount; ++j) {
            const QString& name = edition().ModuleNames.at(std::size_t(j));
            if (m_site->keys(u"FIRMAVELKA"_s, name) != QStringList{u"PK PK_%1 (VERSION)"_s.arg(name)})
                keyless.append(name);
        }
        return keyless;
    }

private slots:
    void init() { m_site = std::make_unique<CompanySite>(); }
    void cleanup() { m_site.reset(); }

    void initTestCase()
    {
        // A whole creation, watched, gives the size the kill points are taken from.
        m_site = std::make_unique<CompanySite>();
        QProcess process;
        startWizard(process);
        while (!process.waitForFinished(1))
            m_fullTables = std::max(m_fullTables, progressIn(serverFolder()).tables);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(missingParts(), QStringList());
        QVERIFY(m_fullTables > 0);
        m_site.reset();
    }

    void theNextRunFinishesTheSite_data()
    {
        QTest::addColumn<QString>("point"); // file, master, or tables: what the kill waits for
        QTest::addColumn<double>("share");  // tables: this share of a whole creation's journal
        QTest::newRow("at the database file's first byte") << u"file"_s << 0.0;
        QTest::newRow("while master registers the database") << u"master"_s << 0.0;
        QTest::newRow("at the company table") << u"tables"_s << 0.01;
        QTest::newRow("a quarter of the way") << u"tables"_s << 0.25;
        QTest::newRow("half way") << u"tables"_s << 0.5;
        QTest::newRow("three quarters of the way") << u"tables"_s << 0.75;
        QTest::newRow("as the last module tables are made") << u"tables"_s << 0.95;
    }
    void theNextRunFinishesTheSite()
    {
        QFETCH(QString, point);
        QFETCH(double, share);
        const qint64 masterAtStart = progressIn(serverFolder()).master;
        const qint64 threshold = qint64(double(m_fullTables) * share);
        {
            QProcess process;
            startWizard(process);
            bool cut = false;
            QElapsedTimer timer;
            timer.start();
            while (!cut && process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
                const Progress now = progressIn(serverFolder());
                cut = point == u"file"_s     ? now.databaseFile
                      : point == u"master"_s ? now.master > masterAtStart
                                             : now.tables > threshold;
                if (!cut)
                    QThread::usleep(200);
            }
            QVERIFY2(cut, "the wizard ended before the point the case cuts it at");
            process.kill(); // the test's own child
            QVERIFY(process.waitForFinished());
        }
        const QString report = runWizard();
        QVERIFY2(!report.contains(u"Hata:"_s) && !report.contains(u"in the way"_s) &&
                     report.trimmed().endsWith(u"Firmalar (FIRMAVELKA) Veritabanı mevcut."_s),
                 qPrintable(report));
        QCOMPARE(missingParts(), QStringList());
        QCOMPARE(tablesWithoutTheirKeys(), QStringList());
        QVERIFY(CompanySite::productLoginConnects(u"FIRMAVELKA"_s));
        // A third run finds the site whole and makes nothing.
        const QString again = runWizard();
        QVERIFY2(!again.contains(u"eksik"_s) && !again.contains(u"tablosu oluşturuldu."_s),
                 qPrintable(again));
    }
};

QTEST_GUILESS_MAIN(TestCutOffSite)
#include "tst_cutoffsite.moc"
