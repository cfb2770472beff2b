// The whole road of a site: the setup wizard's connection step makes the company database, the product login
// and the module tables on a fresh server; then the updater, as the product login with the site's password,
// stores newer releases from the update server and installs them, on the main computer and on a terminal. No
// table is made by hand.
#include "webfixture.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QDate releaseDate(2024, 2, 1);

} // namespace

class TestSiteRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<WebSite> m_web;

    // The wizard in the site's program folder, run as the installer runs it on the main computer.
    QString runWizard()
    {
        const QString wizard = m_web->site().programFile(u"sitesetup"_s);
        QFile::remove(wizard);
        if (!QFile::copy(QStringLiteral(SITESETUP_PATH), wizard))
            return u"<cannot copy the wizard>"_s;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELKA_REGISTRY_ROOT"_s, m_web->site().path(u"registry"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_web->site().path(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.remove(u"SITESETUP_PASSWORD"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_web->site().programFolder());
        process.start(wizard, {serverName});
        process.write("sa-pw-3\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return u"<the wizard did not finish>"_s;
        }
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return output + QString::fromUtf8(process.readAllStandardError());
        return output;
    }

private slots:
    void initTestCase() { WebSite::isolateDownloader(m_home.path()); }
    void init()
    {
        m_web = std::make_unique<WebSite>(false);
        QVERIFY2(m_web->listening(), qPrintable(m_web->server().errorString()));
    }
    void cleanup()
    {
        QVERIFY2(m_web->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        m_web.reset();
    }

    void theWizardPreparesTheSiteForTheUpdater()
    {
        const QString report = runWizard();
        QVERIFY2(report.contains(u"Sql Kullanıcısı Açıldı :KARVEXA"_s) &&
                     report.contains(u"DEVIRVELKA tablosu oluşturuldu."_s) &&
                     report.trimmed().endsWith(u"Firmalar (FIRMAVELKA) Veritabanı mevcut."_s),
                 qPrintable(report));
        QVERIFY(!report.contains(QString::fromLatin1(WebSite::loginPassword)));

        // The web update, as the product login: the newer releases are stored and installed on this computer.
        const QStringList newer{u"MORDELAN"_s, u"TULPEMIR"_s};
        QHash<QString, QByteArray> archives;
        for (const QString& m : newer) {
            archives[m] = WebSite::archive(m, 20000 + m.size());
            m_web->publish(m, archives[m]);
        }
        m_web->publishVersions(
            {{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}, {u"TULPEMIR"_s, u"2.0.1"_s, releaseDate}});
        m_web->openWebForm();
        QVERIFY2(m_web->dialogs().shown().isEmpty(), qPrintable(m_web->dialogs().shownTexts().join(u'\n')));
        QVERIFY(fWeb);
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor(newer));
        {
            const auto driver = installDriver();
            QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
            QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        }
        QCOMPARE(m_web->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
        QVERIFY2(m_web->log().lines().isEmpty(), qPrintable(m_web->log().lines().join(u'\n')));
        for (const QString& m : newer) {
            const QList<WebSite::Row> rows = WebSite::rows(m);
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.first().data == archives[m], qPrintable(m));
            QVERIFY2(!fileBytes(m_web->site().programFile(m + u".exe"_s)).isEmpty(), qPrintable(m));
        }

        // A terminal that has none of them yet: "GuncelVelka 1" installs what the site database holds.
        m_web->site().writeProgramFile(u"Karvexa.ini"_s, "[SERVER]\r\nServerAdi=SQLHOST\r\n");
        for (const QString& m : newer)
            QFile::remove(m_web->site().programFile(m + u".exe"_s));
        QTRY_VERIFY(fWeb.isNull());
        app::application().resetForTesting();
        m_web->dialogs().clear();
        {
            const auto driver = installDriver();
            m_web->start({u"GuncelVelka"_s, u"1"_s});
            QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        }
        QCOMPARE(m_web->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
        const QByteArray ini = m_web->site().readProgramFile(u"Karvexa.ini"_s);
        QVERIFY2(ini.contains("MORDELAN=1.2.0") && ini.contains("TULPEMIR=2.0.1"), ini.constData());
        for (const QString& m : newer)
            QVERIFY2(!fileBytes(m_web->site().programFile(m + u".exe"_s)).isEmpty(), qPrintable(m));
    }
};

QTEST_MAIN(TestSiteRoad)
#include "tst_siteroad.moc"
