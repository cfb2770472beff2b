// The web update end to end: the version list from the loopback update server, the web download form with the
// real downloader and extractor launchers, the archives stored in the embedded engine, and the terminal
// update that installs them.
#include "webfixture.h"

#include "FormFit.h"
#include "HttpClient.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "StatusSink.h"
#include "app/DownloadCommand.h"
#include "core/Texts.h"
#include "loggingproxy.h"
#include "uModuller.h"

#include "app/gui/GuiApplication.h"
#include "engine/database.h"
#include "platform/registry.h"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using updateserver::Misbehaviour;

Q_DECLARE_METATYPE(updateserver::Misbehaviour)

namespace {

const QDate releaseDate(2024, 2, 1);

QString firstLine(const QString& module)
{
    return module + u" modülü doğrulanamadı. Lütfen güncellemeyi tekrar çalıştırınız"_s;
}
QString rarLine(const QString& module)
{
    return module + u" modülü doğrulanamadı(rar). Lütfen güncellemeyi tekrar çalıştırınız"_s;
}

} // namespace

// The status line a workflow writes to: its last text.
struct StatusLine : StatusSink
{
    QString text;
    void showStatus(const QString& line) override { text = line; }
};

class TestWebUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<WebSite> m_web;

    WebSite& web() { return *m_web; }

private slots:
    void initTestCase()
    {
        WebSite::isolateDownloader(m_home.path());
        app::prepareForms();
    }
    void init()
    {
        m_web = std::make_unique<WebSite>();
        QVERIFY2(m_web->listening(), qPrintable(m_web->server().errorString()));
    }
    void cleanup()
    {
        QVERIFY2(m_web->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        m_web.reset();
    }

    void newerModulesAreDownloadedStoredAndInstalled()
    {
        const QStringList newer{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s};
        for (const QString& m : newer + QStringList{u"NUBDA"_s})
            WebSite::createModuleTable(m);
        WebSite::insertRow(u"MORDELAN"_s, u"1.0.0"_s, "old release");
        WebSite::insertRow(u"NUBDA"_s, u"1.1.0"_s, "current");
        // NUBDA is current on this computer too: its row holds no archive to install.
        web().site().writeProgramFile(u"Karvexa.ini"_s,
                                      "[SERVER]\r\nServerAdi=SQLHOST\r\nMORDELAN=1.0.0\r\nNUBDA=1.1.0\r\n");
        QHash<QString, QByteArray> archives;
        for (const QString& m : newer) {
            archives[m] = WebSite::archive(m, 20000 + m.size());
            web().publish(m, archives[m]);
        }
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, releaseDate},
                               {u"TULPEMIR"_s, u"2.0.1"_s, releaseDate},
                               {u"FUNDEL"_s, u"0.0.1"_s, QDate()},
                               {u"NUBDA"_s, u"1.1.0"_s, releaseDate}});

        TfAna& main = web().openWebForm();
        QVERIFY(web().dialogs().shown().isEmpty());
        QVERIFY(fWeb);
        QCOMPARE(fWeb->windowTitle(), u"   Web Versiyon Güncellemeleri"_s);
        QVERIFY(fWeb->isVisible());
        QVERIFY(!main.isVisible());
        QCOMPARE(fWeb->cboxModuller->count(), edition().ModuleCount);
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor(newer));
        QCOMPARE(fWeb->cboxModuller->height(), edition().ModuleCount * 13);
        QVERIFY(!fWeb->cboxModuller->isEnabled());
        const QList<QWidget*> hiddenAtStart{fWeb->lblAciklama, fWeb->lblModul, fWeb->ggModul, fWeb->lblGenel,
                                            fWeb->ggGenel};
        for (QWidget* hidden : hiddenAtStart)
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));

        QPair<int, int> gauge{-1, -1};
        const auto driver = installDriver(&gauge);
        QPointer<TfWeb> form = fWeb.data();
        QTest::mouseClick(form->bbtnileri, Qt::LeftButton);

        QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        QCOMPARE(gauge, qMakePair(300, 300));
        QCOMPARE(web().dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
        QVERIFY2(web().log().lines().isEmpty(), qPrintable(web().log().lines().join(u'\n')));
        const QHash<QString, QString> versions{
            {u"MORDELAN"_s, u"1.2.0"_s}, {u"TULPEMIR"_s, u"2.0.1"_s}, {u"FUNDEL"_s, u"0.0.1"_s}};
        for (const QString& m : newer) {
            QCOMPARE(web().server().headCount(WebSite::archiveUrlPath(m)), 1);
            const QList<WebSite::Row> rows = WebSite::rows(m);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().version, versions[m]);
            // A module without a date line is stored with the zero date.
            QCOMPARE(rows.first().date, m == u"FUNDEL"_s ? QDate(1899, 12, 30) : releaseDate);
            QVERIFY2(rows.first().data == archives[m], qPrintable(m));
            // Installed into the program folder, and the installed version noted.
            QVERIFY2(!fileBytes(web().site().programFile(m + u".exe"_s)).isEmpty(), qPrintable(m));
        }
        QCOMPARE(WebSite::rows(u"NUBDA"_s).first().data, QByteArray("current"));
        const QByteArray ini = web().site().readProgramFile(u"Karvexa.ini"_s);
        QVERIFY2(ini.contains("MORDELAN=1.2.0") && ini.contains("TULPEMIR=2.0.1"), ini.constData());
        QCOMPARE(main.Tag(), -1);
        QVERIFY(app::application().terminated());
        QTRY_VERIFY(form.isNull()); // freed once its handler had returned
    }

    void aStoreThatFailsIsNeverFollowedByTheSuccessBox()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        // A table without its archive column takes no row: the store fails after the download was verified.
        engine::admin::execute(
            serverName, companyDatabase,
            u"CREATE TABLE TULPEMIR (VERSION varchar(10) primary key not null, TARIH datetime)"_s);
        for (const QString& m : {u"MORDELAN"_s, u"TULPEMIR"_s})
            web().publish(m, WebSite::archive(m, 20000 + m.size()));
        web().publishVersions(
            {{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}, {u"TULPEMIR"_s, u"2.0.1"_s, releaseDate}});

        web().openWebForm();
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s, u"TULPEMIR"_s}));
        const auto driver = installDriver();
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);

        QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));

        // No retry question (downloading again would not mend the table), and no success box either.
        QCOMPARE(web().dialogs().shownTexts(),
                 QStringList{u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
        QCOMPARE(web().dialogs().shown().first().kind, app::DialogKind::Warning);
        QCOMPARE(web().log().lines(),
                 QStringList{u"TULPEMIR modülü local sqle yazılamadı: TULPEMIR: Field 'DATA' not found."_s});
        QCOMPARE(WebSite::rows(u"MORDELAN"_s).size(), 1);
        QVERIFY(!fileBytes(web().site().programFile(u"MORDELAN.exe"_s)).isEmpty());
        QVERIFY(!QFileInfo::exists(web().site().programFile(u"TULPEMIR.exe"_s)));
        QVERIFY(app::application().terminated());
    }

    void aStoreThatFailedIsForgottenOnceARetryStoresIt()
    {
        const QString noArchiveColumn =
            u"CREATE TABLE MORDELAN (VERSION varchar(10) primary key not null, TARIH datetime)"_s;
        engine::admin::execute(serverName, companyDatabase, noArchiveColumn);
        WebSite::createModuleTable(u"FUNDEL"_s);
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        // FUNDEL is not on the server yet: its download fails, and the retry question comes.
        web().publishVersions(
            {{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}, {u"FUNDEL"_s, u"0.0.1"_s, releaseDate}});

        web().openWebForm();
        web().dialogs().answer(app::DialogButton::Yes);
        web().dialogs().atQuestion = [this] {
            // Mended before the retry: the table takes its row now, and FUNDEL is there.
            engine::admin::execute(serverName, companyDatabase, u"DROP TABLE MORDELAN"_s);
            WebSite::createModuleTable(u"MORDELAN"_s);
            web().publish(u"FUNDEL"_s, WebSite::archive(u"FUNDEL"_s, 20000));
        };
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
        QCOMPARE(web().dialogs().logAtQuestion,
                 (QStringList{u"MORDELAN modülü local sqle yazılamadı: MORDELAN: Field 'DATA' not found."_s,
                              rarLine(u"FUNDEL"_s)}));
        QVERIFY(fWeb);
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s, u"FUNDEL"_s}));

        const auto driver = installDriver();
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);

        QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        QCOMPARE(web().dialogs().shownTexts(),
                 (QStringList{u"İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?"_s,
                              u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s}));
        for (const QString& m : {u"MORDELAN"_s, u"FUNDEL"_s})
            QVERIFY2(!fileBytes(web().site().programFile(m + u".exe"_s)).isEmpty(), qPrintable(m));
    }

    void failedDownloadsAreLoggedAndRetriedForWhatIsStillOlder()
    {
        const QStringList modules{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s, u"NUBDA"_s, u"BOSTRAK"_s};
        QList<std::tuple<QString, QString, QDate>> list;
        for (const QString& m : modules) {
            WebSite::createModuleTable(m);
            list.append({m, u"1.0.0"_s, releaseDate});
        }
        web().publishVersions(list);
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        // Announced at 5000 bytes: asked again and again, then 5000 stands, and the archive is that big.
        web().publish(u"TULPEMIR"_s, WebSite::archiveOfSize(u"TULPEMIR"_s, 5000));
        web().server().setMisbehaviour(WebSite::archiveUrlPath(u"TULPEMIR"_s), announcing(5000));
        // FUNDEL is not on the server: 404.
        const QByteArray nubda = WebSite::archive(u"NUBDA"_s, 20000);
        web().publish(u"NUBDA"_s, nubda);
        web().server().setMisbehaviour(WebSite::archiveUrlPath(u"NUBDA"_s), announcing(nubda.size() + 1));
        web().publish(u"BOSTRAK"_s,
                      WebSite::archive(u"BOSTRAK"_s, 20000, rar::Damage{.flipByteOf = "BOSTRAK.exe"}));

        web().openWebForm();
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor(modules));
        web().dialogs().answer(app::DialogButton::Yes);
        QPointer<TfWeb> first = fWeb.data();
        QTest::mouseClick(first->bbtnileri, Qt::LeftButton);

        QCOMPARE(web().dialogs().shownTexts(),
                 QStringList{u"İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?"_s});
        QCOMPARE(web().dialogs().shown().first().kind, app::DialogKind::Warning);
        QCOMPARE(web().dialogs().logAtQuestion,
                 (QStringList{rarLine(u"FUNDEL"_s), firstLine(u"NUBDA"_s), rarLine(u"BOSTRAK"_s)}));
        QCOMPARE(web().dialogs().gaugeAtQuestion, qMakePair(500, 500));
        QCOMPARE(web().server().headCount(WebSite::archiveUrlPath(u"TULPEMIR"_s)), 10);
        for (const QString& m : {u"MORDELAN"_s, u"FUNDEL"_s, u"NUBDA"_s, u"BOSTRAK"_s})
            QCOMPARE(web().server().headCount(WebSite::archiveUrlPath(m)), 1);
        QCOMPARE(WebSite::rows(u"MORDELAN"_s).size(), 1);
        QCOMPARE(WebSite::rows(u"TULPEMIR"_s).size(), 1);
        for (const QString& m : {u"FUNDEL"_s, u"NUBDA"_s, u"BOSTRAK"_s})
            QVERIFY2(WebSite::rows(m).isEmpty(), qPrintable(m));

        // Retried: the log is emptied and closed, and a new form lists only what is still older.
        QVERIFY(web().log().lines().isEmpty());
        QVERIFY(web().log().isHidden());
        QVERIFY(fWeb && fWeb != first);
        QVERIFY(fWeb->isVisible());
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"FUNDEL"_s, u"NUBDA"_s, u"BOSTRAK"_s}));
        QVERIFY(fWeb->bbtnileri->isVisible());
        QTRY_VERIFY(first.isNull());
        QVERIFY(!app::application().terminated());
        fAna->setTag(-1);
    }

    void answeringNoInstallsWhatWasStored()
    {
        for (const QString& m : {u"MORDELAN"_s, u"NUBDA"_s})
            WebSite::createModuleTable(m);
        web().publishVersions(
            {{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}, {u"NUBDA"_s, u"1.0.0"_s, releaseDate}});
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        const QByteArray nubda = WebSite::archive(u"NUBDA"_s, 20000);
        web().publish(u"NUBDA"_s, nubda);
        web().server().setMisbehaviour(WebSite::archiveUrlPath(u"NUBDA"_s), announcing(nubda.size() + 1));

        web().openWebForm();
        web().dialogs().answer(app::DialogButton::No);
        const auto driver = installDriver();
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);

        QCOMPARE(web().dialogs().shownTexts(),
                 (QStringList{u"İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?"_s,
                              u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s}));
        QCOMPARE(driver->seen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        QCOMPARE(web().log().lines(), QStringList{firstLine(u"NUBDA"_s)});
        QVERIFY(!fileBytes(web().site().programFile(u"MORDELAN.exe"_s)).isEmpty());
        QVERIFY(!QFile::exists(web().site().programFile(u"NUBDA.exe"_s)));
        QVERIFY(web().site().readProgramFile(u"Karvexa.ini"_s).contains("MORDELAN=1.0.0"));
        QVERIFY(app::application().terminated());
    }

    void noArchiveIsDownloadedAfterTheEndIsRequested()
    {
        const QStringList newer{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s};
        QList<std::tuple<QString, QString, QDate>> list;
        for (const QString& m : newer) {
            WebSite::createModuleTable(m);
            web().publish(m, WebSite::archive(m, 20000));
            list.append({m, u"1.0.0"_s, releaseDate});
        }
        web().publishVersions(list);
        web().openWebForm();
        QVERIFY(fWeb);
        // The local database is gone by the time the downloads start: its warning requests the end.
        edition().LocalPassword = u"no longer the login's"_s;
        bool anyModal = false;
        ModalDriver driver([&anyModal](QWidget*) { anyModal = true; });
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);

        QVERIFY(app::application().terminated());
        QCOMPARE(
            web().dialogs().shownTexts(),
            QStringList{u"       Yerel Veritabanına Bağlanılamıyor.\r\rLütfen Ana Bilgisayar Bağlantınızı "
                        "Kontrol Ediniz..."_s});
        QVERIFY(!anyModal);
        QCOMPARE(web().log().lines(), QStringList{u"Login failed for user 'KARVEXA'."_s});
        for (const QString& m : newer) {
            QCOMPARE(web().server().headCount(WebSite::archiveUrlPath(m)), 1); // sized before the request
            QCOMPARE(web().server().getCount(WebSite::archiveUrlPath(m)), 0);
            QVERIFY(WebSite::rows(m).isEmpty());
            QVERIFY(!QFile::exists(web().site().programFile(u"TEMP/"_s + m + u".tmp"_s)));
            QVERIFY(!QFile::exists(web().site().programFile(m + u".exe"_s)));
        }
    }

    void nothingToUpdateEndsTheProgram_data()
    {
        QTest::addColumn<Misbehaviour>("listMisbehaviour");
        QTest::addColumn<QStringList>("boxes");
        const QString noUpdate = u"Herhangi bir güncelleme yok."_s;
        const QString notFound = u"Web Sayfası Bulunamıyor.\rİnternete Bağlı Olduğunuzdan Emin Olunuz.."_s;
        QTest::newRow("every module up to date: the information box")
            << Misbehaviour{} << QStringList{noUpdate};
        QTest::newRow("version list answered 500: the warning, then nothing is newer")
            << failingWith(500) << QStringList{notFound, noUpdate};
        QTest::newRow("a redirect is not followed")
            << redirectingTo(u"/elsewhere.txt"_s) << QStringList{notFound, noUpdate};
    }
    void nothingToUpdateEndsTheProgram()
    {
        QFETCH(Misbehaviour, listMisbehaviour);
        WebSite::createModuleTable(u"MORDELAN"_s);
        WebSite::insertRow(u"MORDELAN"_s, u"1.2.0"_s, "current");
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}});
        web().server().setMisbehaviour(editionPath + u"Versiyonlar.txt"_s, listMisbehaviour);

        TfAna& main = web().openWebForm();
        QTEST(web().dialogs().shownTexts(), "boxes");
        QVERIFY(app::application().terminated());
        QVERIFY(fWeb);
        QVERIFY(!WebSite::checkMarks(*fWeb).contains(true));
        QCOMPARE(main.road().modules().webDates[WebSite::moduleIndex(u"MORDELAN"_s)].isValid(),
                 listMisbehaviour.errorStatus == 0 && listMisbehaviour.redirectTo.isEmpty());
    }

    void missingServerRootIsReported()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}});
        web().site().writeSiteSettings("[Site]\r\nSqlLoginPassword=" + QByteArray(WebSite::loginPassword) +
                                       "\r\n");
        const TfAna& main = web().openWebForm();
        // The setting's message, then the road of a server out of reach, to the end of the program: the main
        // form is not left disabled with nothing to do.
        const QList<app::DialogRequest> shown = web().dialogs().shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, app::DialogKind::Error);
        QVERIFY(shown[0].text.contains(u"UpdateServerRoot"_s));
        QCOMPARE(shown[1].text, u"Web Sayfası Bulunamıyor.\rİnternete Bağlı Olduğunuzdan Emin Olunuz.."_s);
        QCOMPARE(shown[2].text, u"Herhangi bir güncelleme yok."_s);
        QVERIFY(app::application().terminated());
        QVERIFY(fWeb);
        QVERIFY(!WebSite::checkMarks(*fWeb).contains(true));
        QVERIFY(!main.isVisible());
        QCOMPARE(web().server().getCount(editionPath + u"Versiyonlar.txt"_s), 0);
    }

    void cancellingAsksAndEndsAtOnceOnYes()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().openWebForm();
        web().dialogs().answer(app::DialogButton::No);
        QTest::mouseClick(fWeb->bbtnVazgec, Qt::LeftButton);
        QCOMPARE(web().site().haltCode(), -1);
        QVERIFY(fWeb->isVisible());
        web().dialogs().answer(app::DialogButton::Yes);
        QTest::mouseClick(fWeb->bbtnVazgec, Qt::LeftButton);
        QCOMPARE(web().site().haltCode(), 0);
        QCOMPARE(web().dialogs().shownTexts(),
                 QStringList(2, u"Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?"_s));
        fAna->setTag(-1);
    }

    void theFormCannotBeClosedByTheUser()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().openWebForm();
        QPointer<TfWeb> form = fWeb.data();
        // Neither Esc nor the window manager's close ends it: the main form is hidden behind it.
        QTest::keyClick(form, Qt::Key_Escape);
        form->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form.isNull());
        QVERIFY(form->isVisible());
        fAna->setTag(-1);
    }

    void theWebFormsTextsFitTheirControls()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().openWebForm();
        QVERIFY(fWeb);
        QVERIFY(QTest::qWaitForWindowExposed(fWeb));
        // The status line's texts, and the labels and gauges shown during the downloads.
        for (QWidget* shown :
             QList<QWidget*>{fWeb->lblAciklama, fWeb->lblModul, fWeb->ggModul, fWeb->lblGenel, fWeb->ggGenel})
            shown->show();
        fWeb->lblModul->setText(u"DEVIRVELKA"_s);
        for (const QString& status :
             {texts::webLoading(), texts::downloadsDone(), u"VELKAMIRDUSE"_s + texts::moduleStoring()}) {
            fWeb->lblAciklama->setText(status);
            const QStringList cut = controlsWithCutText(*fWeb);
            QVERIFY2(cut.isEmpty(), qPrintable(status + u": "_s + cut.join(u", "_s)));
        }
        fAna->setTag(-1);
    }

    void closedListAndNoBringBackAUsableMainForm()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}});
        TfAna& main = web().openWebForm();
        QVERIFY(fWeb);

        // The list of the terminal update is closed with its close box; the exit question is answered No.
        ModalDriver driver([](QWidget* form) {
            if (form->objectName() == u"fModuller"_s)
                QTimer::singleShot(0, form, &QWidget::close);
        });
        web().dialogs().answer(app::DialogButton::No);
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
        QCOMPARE(driver.seen, QStringList{u"fModuller"_s});
        QCOMPARE(web().dialogs().shownTexts(),
                 QStringList{u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s});
        QVERIFY(!app::application().terminated());
        QVERIFY(main.isVisible());
        QVERIFY(main.pBekle->isHidden());
        for (QWidget* control : QList<QWidget*>{main.bbtnileri, main.bbtnYardim, main.bbtnAyarlar,
                                                main.rbWebTerminal, main.rbBayiTerminal})
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(!main.rbMerkezTerminal->isEnabled());

        // And it works: the stored release is no longer newer, so the web mode now finds nothing to do.
        web().dialogs().clear();
        QTest::mouseClick(main.bbtnileri, Qt::LeftButton);
        QCOMPARE(web().dialogs().shownTexts(), QStringList{u"Herhangi bir güncelleme yok."_s});
        QVERIFY(app::application().terminated());
    }

    void storing_data()
    {
        QTest::addColumn<bool>("tableExists");
        QTest::addColumn<bool>("hadPrevious");
        QTest::addColumn<bool>("archivePresent");
        // The log line's reason from the engine, up to the system's own words (%1 the archive's path).
        QTest::addColumn<QString>("reason");
        QTest::newRow("the previous release is replaced by exactly one row")
            << true << true << true << QString();
        QTest::newRow("an empty table gets its first row") << true << false << true << QString();
        QTest::newRow("a missing archive keeps the previous row and its bytes, the log says why")
            << true << true << false << u"\"%1\" dosyası açılamıyor. "_s;
        QTest::newRow("a missing table is logged with the engine's reason")
            << false << false << true << u"Invalid object name 'MORDELAN'."_s;
    }
    void storing()
    {
        QFETCH(bool, tableExists);
        QFETCH(bool, hadPrevious);
        QFETCH(bool, archivePresent);
        QFETCH(QString, reason);
        const QString module = u"MORDELAN"_s;
        const QByteArray previous = WebSite::archive(module, 3000);
        if (tableExists)
            WebSite::createModuleTable(module);
        if (hadPrevious)
            WebSite::insertRow(module, u"1.0.0"_s, previous);
        const QByteArray next = WebSite::archive(module, 70000);
        QDir().mkpath(web().site().programFile(u"TEMP"_s));
        if (archivePresent)
            web().site().writeProgramFile(u"TEMP/MORDELAN.tmp"_s, next);

        web().start();
        edition().LocalServerName = serverName;
        ModuleStore& store = *ModuleStore::current();
        ModuleStore::YerelSQLParametreBaglan(*store.dbTempToYerelSQL);
        QVERIFY(store.dbTempToYerelSQL->isOpen());
        StatusLine status;
        const QDateTime date(releaseDate, QTime(0, 0));
        const bool reported = store.TempToYerelSQL(*store.qrySil, u"1.2.0"_s, date, module, &status);

        const bool stored = tableExists && archivePresent;
        QCOMPARE(reported, stored);
        const QStringList logged = web().log().lines();
        QCOMPARE(logged.size(), stored ? 0 : 1);
        if (!stored) {
            const QString line = module + u" modülü local sqle yazılamadı: "_s +
                                 reason.replace(u"%1"_s, web().site().programFile(u"TEMP/MORDELAN.tmp"_s));
            QVERIFY2(logged.first().startsWith(line), qPrintable(logged.first()));
        }
        QVERIFY(!store.dbTempToYerelSQL->inTransaction());
        if (!tableExists)
            return;
        const QList<WebSite::Row> rows = WebSite::rows(module);
        if (stored) {
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().version, u"1.2.0"_s);
            QCOMPARE(rows.first().date, releaseDate);
            QVERIFY(rows.first().data == next);
            QCOMPARE(status.text, u"MORDELAN Modülü Ana Bilgisayar'a Yükleniyor..."_s);
        } else {
            QCOMPARE(rows.size(), hadPrevious ? 1 : 0);
            QCOMPARE(rows.first().version, u"1.0.0"_s);
            QVERIFY(rows.first().data == previous);
        }
        QVERIFY(web().dialogs().shown().isEmpty());
    }

    void proxySetup_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<uint>("enable");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QByteArray>("wgetIni");
        QTest::addColumn<QString>("clientHost");
        QTest::addColumn<int>("clientPort");
        const QByteArray old("http_proxy = old:1\r\n");
        QTest::newRow("enabled: wget.ini holds one line, the client the proxy")
            << u"proxy.local:3128"_s << 1u << true << QByteArray("http_proxy = proxy.local:3128")
            << u"proxy.local"_s << 3128;
        QTest::newRow("disabled: wget.ini untouched, no proxy for the client")
            << u"proxy.local:3128"_s << 0u << false << old << QString() << 0;
        QTest::newRow("no proxy server: wget.ini untouched")
            << QString() << 1u << false << old << QString() << 0;
    }
    void proxySetup()
    {
        QFETCH(QString, server);
        QFETCH(uint, enable);
        {
            platform::Registry registry(platform::Hive::CurrentUser);
            registry.openKey(proxy::internetSettingsKey(), true);
            if (!server.isEmpty())
                registry.writeString("ProxyServer", server.toStdString());
            registry.writeInteger("ProxyEnable", enable);
        }
        TfAna& main = web().start();
        web().site().writeProgramFile(u"wget.ini"_s, "http_proxy = old:1\r\n");
        main.proxySetup();
        const proxy::State& state = proxy::current();
        QTEST(state.inUse, "inUse");
        QCOMPARE(state.wgetSwitch, state.inUse ? u"-Y on"_s : u"-Y off"_s);
        QCOMPARE(state.host, server.section(u':', 0, 0));
        QCOMPARE(state.portText, server.isEmpty() ? u"0"_s : u"3128"_s);
        QTEST(web().site().readProgramFile(u"wget.ini"_s), "wgetIni");
        QTEST(main.IdHTTP1->proxyHost(), "clientHost");
        QTEST(main.IdHTTP1->proxyPort(), "clientPort");
    }

    void downloadOfAMissingDownloaderFailsQuietlyAndAnOverlongOneIsLogged()
    {
        TfAna& main = web().start();
        proxy::current().wgetSwitch = u"-Y off"_s;
        const QString target = web().site().programFile(u"TEMP/MORDELAN.tmp"_s);
        const QString longUrl = web().server().rootUrl() + u"/"_s + QString(600, u'a');
        QVERIFY(!main.GetInetFile(longUrl, target, 0));
        QCOMPARE(web().log().lines(), QStringList{u"MORDELAN.tmp modülü indirilemedi"_s});
        QVERIFY(QFile::remove(web().site().programFile(u"WGET.EXE"_s)));
        QVERIFY(!main.GetInetFile(web().server().rootUrl() + u"/x.rar"_s, target, 0));
        QCOMPARE(web().log().lines().size(), 1);
        main.setTag(-1);
    }

    void proxyCarriesEveryRequestWhenEnabled_data()
    {
        QTest::addColumn<uint>("enable");
        QTest::newRow("enabled: list, sizes and download through the proxy") << 1u;
        QTest::newRow("disabled: nothing through the proxy, no wget.ini") << 0u;
    }
    void proxyCarriesEveryRequestWhenEnabled()
    {
        QFETCH(uint, enable);
        LoggingProxyThread proxy;
        QVERIFY2(proxy.listen(), qPrintable(proxy.errorString()));
        {
            platform::Registry registry(platform::Hive::CurrentUser);
            registry.openKey(proxy::internetSettingsKey(), true);
            registry.writeString("ProxyServer", "127.0.0.1:" + std::to_string(proxy.port()));
            registry.writeInteger("ProxyEnable", enable);
        }
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        const QByteArray archive = WebSite::archive(u"MORDELAN"_s, 20000);
        web().publish(u"MORDELAN"_s, archive);

        web().openWebForm();
        QVERIFY(fWeb);
        const auto driver = installDriver();
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
        QCOMPARE(WebSite::rows(u"MORDELAN"_s).size(), 1);
        QVERIFY(WebSite::rows(u"MORDELAN"_s).first().data == archive);

        const QString base = web().server().rootUrl() + editionPath;
        const QList<ProxiedRequest> expected =
            enable ? QList<ProxiedRequest>{{u"GET"_s, base + u"Versiyonlar.txt"_s},
                                           {u"HEAD"_s, base + u"MORDELAN.rar"_s},
                                           {u"GET"_s, base + u"MORDELAN.rar"_s}}
                   : QList<ProxiedRequest>{};
        QList<QString> seen;
        for (const ProxiedRequest& r : proxy.requests())
            seen.append(r.method + u' ' + r.url);
        QVERIFY2(proxy.requests() == expected, qPrintable(seen.join(u", "_s)));
        QCOMPARE(web().site().readProgramFile(u"wget.ini"_s),
                 enable ? "http_proxy = 127.0.0.1:" + QByteArray::number(proxy.port()) : QByteArray());
        QCOMPARE(QFile::exists(web().site().programFile(u"wget.ini"_s)), bool(enable));
    }

    void windowsKeepPaintingWhileTheVersionListIsFetched()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().server().setMisbehaviour(editionPath + u"Versiyonlar.txt"_s, slow(8, 60));
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(20);
        web().openWebForm();
        timer.stop();
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(fWeb);
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s}));
        fAna->setTag(-1);
    }

    void aServerThatStallsAfterItsHeadersFailsTheRequest_data()
    {
        QTest::addColumn<bool>("listStalls"); // else the size request of the archive stalls
        QTest::newRow("the version list: the server counts as out of reach") << true;
        QTest::newRow("a size request: the error box, only the cancel button left") << false;
    }
    void aServerThatStallsAfterItsHeadersFailsTheRequest()
    {
        QFETCH(bool, listStalls);
        // The downloader's read time-out, shortened so that no test waits for it.
        HttpClient::setReadTimeout(std::chrono::milliseconds(800));
        const auto restore = qScopeGuard([] { HttpClient::setReadTimeout(downloaderReadTimeout); });
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        Misbehaviour stall;
        stall.stallAfterHeaders = true;
        web().server().setMisbehaviour(
            listStalls ? editionPath + u"Versiyonlar.txt"_s : WebSite::archiveUrlPath(u"MORDELAN"_s), stall);

        web().openWebForm();
        QVERIFY(fWeb);
        if (listStalls) {
            QCOMPARE(web().dialogs().shownTexts(),
                     (QStringList{u"Web Sayfası Bulunamıyor.\rİnternete Bağlı Olduğunuzdan Emin Olunuz.."_s,
                                  u"Herhangi bir güncelleme yok."_s}));
            QVERIFY(app::application().terminated());
            return;
        }
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s}));
        QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
        const QList<app::DialogRequest> shown = web().dialogs().shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, app::DialogKind::Error);
        QVERIFY2(shown.first().text.contains(u"yanıt vermedi"_s) &&
                     shown.first().text.contains(WebSite::archiveUrlPath(u"MORDELAN"_s)),
                 qPrintable(shown.first().text));
        QCOMPARE(web().server().headCount(WebSite::archiveUrlPath(u"MORDELAN"_s)), 1);
        QCOMPARE(web().server().getCount(WebSite::archiveUrlPath(u"MORDELAN"_s)), 0);
        QVERIFY(fWeb->bbtnVazgec->isVisible());
        QVERIFY(!fWeb->bbtnileri->isVisible());
        fAna->setTag(-1);
    }

    // "&Vazgeç" takes the place of "&İleri" when the download starts: a double click's second press lands on
    // it and must not ask the cancel question; a press made later is the user's and asks it. The size request
    // trickles, so the download is still under way when the later press comes, and then fails at the floor.
    void aPressOnTheCancelButtonJustAfterItMovedDoesNothing_data()
    {
        QTest::addColumn<int>("pressAfterMs");
        QTest::addColumn<bool>("asked");
        QTest::newRow("the second press of a double click does nothing") << 0 << false;
        QTest::newRow("a later press asks the question") << QApplication::doubleClickInterval() + 300 << true;
    }
    void aPressOnTheCancelButtonJustAfterItMovedDoesNothing()
    {
        QFETCH(int, pressAfterMs);
        QFETCH(bool, asked);
        HttpClient::setTransferFloor(transferFloorBytesPerSecond, std::chrono::milliseconds(2500));
        const auto restore = qScopeGuard(
            [] { HttpClient::setTransferFloor(transferFloorBytesPerSecond, transferFloorPeriod); });
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        Misbehaviour trickle;
        trickle.trickleDelayMs = 300;
        web().server().setMisbehaviour(WebSite::archiveUrlPath(u"MORDELAN"_s), trickle);
        web().openWebForm();
        QVERIFY(fWeb);
        web().dialogs().answer(app::DialogButton::No);
        QPointer<TfWeb> form = fWeb.data();
        QTimer::singleShot(pressAfterMs, form,
                           [form] { QTest::mouseClick(form->bbtnVazgec, Qt::LeftButton); });
        QTest::mouseClick(form->bbtnileri, Qt::LeftButton);
        const QStringList shown = web().dialogs().shownTexts();
        QCOMPARE(shown.contains(u"Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?"_s), asked);
        QCOMPARE(web().site().haltCode(), -1);
        fAna->setTag(-1);
    }

    // A server that keeps every transfer alive with a byte now and then (never silent for the read time-out)
    // is given up at the transfer floor, and each transfer then takes its failure's road. The floor's period
    // is shortened so that no test waits for it.
    void aTrickleEndsAtTheFloor_data()
    {
        QTest::addColumn<QString>("trickling"); // "list", "size" or "download"
        QTest::newRow("the version list: the server counts as out of reach") << u"list"_s;
        QTest::newRow("a size request: the error box, only the cancel button left") << u"size"_s;
        QTest::newRow("the downloader: the module is logged and offered again") << u"download"_s;
    }
    void aTrickleEndsAtTheFloor()
    {
        QFETCH(QString, trickling);
        HttpClient::setTransferFloor(transferFloorBytesPerSecond, std::chrono::milliseconds(1500));
        qputenv("VELKA_FLOOR_SECONDS", "2");
        const auto restore = qScopeGuard([] {
            HttpClient::setTransferFloor(transferFloorBytesPerSecond, transferFloorPeriod);
            qunsetenv("VELKA_FLOOR_SECONDS");
        });
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.0.0"_s, releaseDate}});
        web().publish(u"MORDELAN"_s, WebSite::archive(u"MORDELAN"_s, 20000));
        Misbehaviour trickle;
        trickle.trickleDelayMs = 300;
        if (trickling == u"list"_s)
            web().server().setMisbehaviour(editionPath + u"Versiyonlar.txt"_s, trickle);
        else if (trickling == u"size"_s)
            web().server().setMisbehaviour(WebSite::archiveUrlPath(u"MORDELAN"_s), trickle);
        else // the size comes at once, the body a byte at a time
            web().server().setMisbehaviour(WebSite::archiveUrlPath(u"MORDELAN"_s), slow(1, 300));

        web().openWebForm();
        QVERIFY(fWeb);
        if (trickling == u"list"_s) {
            QCOMPARE(web().dialogs().shownTexts(),
                     (QStringList{u"Web Sayfası Bulunamıyor.\rİnternete Bağlı Olduğunuzdan Emin Olunuz.."_s,
                                  u"Herhangi bir güncelleme yok."_s}));
            QVERIFY(app::application().terminated());
            return;
        }
        QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s}));
        if (trickling == u"download"_s)
            web().dialogs().answer(app::DialogButton::Yes);
        QPointer<TfWeb> first = fWeb.data();
        QTest::mouseClick(first->bbtnileri, Qt::LeftButton);
        const QList<app::DialogRequest> shown = web().dialogs().shown();
        QCOMPARE(shown.size(), 1);
        if (trickling == u"size"_s) {
            QCOMPARE(shown.first().kind, app::DialogKind::Error);
            QVERIFY2(shown.first().text.contains(u"bayttan az veri"_s) &&
                         shown.first().text.contains(WebSite::archiveUrlPath(u"MORDELAN"_s)),
                     qPrintable(shown.first().text));
            QCOMPARE(web().server().getCount(WebSite::archiveUrlPath(u"MORDELAN"_s)), 0);
            QVERIFY(fWeb->bbtnVazgec->isVisible());
            QVERIFY(!fWeb->bbtnileri->isVisible());
        } else {
            QCOMPARE(shown.first().text, u"İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?"_s);
            QCOMPARE(web().dialogs().logAtQuestion, QStringList{firstLine(u"MORDELAN"_s)});
            QVERIFY(WebSite::rows(u"MORDELAN"_s).isEmpty());
            // Offered again on the new form.
            QVERIFY(fWeb && fWeb != first);
            QCOMPARE(WebSite::checkMarks(*fWeb), WebSite::marksFor({u"MORDELAN"_s}));
        }
        fAna->setTag(-1);
    }
};

QTEST_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
