// The central update end to end: module tables on a local and a central embedded server, the central form
// watched and pressed each time the copy lets window messages through, and the terminal update that installs
// what was copied.

#include "FormFit.h"
#include "ModuleFixtures.h"
#include "ModuleStore.h"
#include "Startup.h"
#include "TestSite.h"
#include "ULog.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uSonuc.h"
#include "uUzakSQL.h"

#include "app/IniFile.h"
#include "app/gui/GuiApplication.h"
#include "engine/admin.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(app::DialogButton)

namespace {

const QString localServer = u"SQLHOST"_s;
const QString centralServer = u"MERKEZHOST"_s;
const QString database = u"FIRMAVELKA"_s;
const QString loginPassword = u"local-site-pw-7"_s;
const QString centralPassword = u"central-pw-9"_s;
const QString centralDate = u"2024-03-05T10:30:00.000"_s;

const QStringList& moduleNames = dealerModuleNames;
// Five modules the copy handles in this order when all are newer centrally.
const QStringList fiveModules{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s, u"NUBDA"_s, u"BOSTRAK"_s};

QString copying(const QString& module)
{
    return module + u" Modülü Yükleniyor..."_s;
}
QString storing(const QString& module)
{
    return module + u" Modülü Ana Bilgisayar'a Yükleniyor..."_s;
}
const QString noUpdate = u"Herhangi bir güncelleme yok."_s;
const QString cancelQuestion = u"Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?"_s;
const QString installed = u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s;
const QString incomplete = u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s;

QByteArray localProgram(const QString& module)
{
    return "local copy of " + module.toLatin1();
}
QByteArray centralProgram(const QString& module, const QString& version)
{
    return "MZ central " + module.toLatin1() + " " + version.toLatin1();
}

void createModuleTable(const QString& server, const QString& module)
{
    engine::admin::execute(server, database,
                           u"if not exists(select * from sysobjects where name='%1') CREATE TABLE %1 "
                           u"(VERSION varchar(10) primary key "
                           "not null, TARIH datetime, DATA image)"_s.arg(module));
}
// The module's table holds exactly this row.
void putRow(const QString& server, const QString& module, const QString& version, const QString& date,
            const QByteArray& data)
{
    engine::admin::execute(server, database, u"DELETE FROM "_s + module);
    engine::admin::execute(server, database,
                           u"INSERT INTO %1 (VERSION, TARIH, DATA) VALUES ('%2', '%3', 0x%4)"_s.arg(
                               module, version, date, QString::fromLatin1(data.toHex())));
}
// A release of the module on the central server, its archive holding a program that names the version.
void putCentral(const QString& module, const QString& version)
{
    createModuleTable(centralServer, module);
    putRow(centralServer, module, version, centralDate,
           programArchive(module, centralProgram(module, version)));
}

struct Row
{
    QString version;
    QDateTime date;
    QByteArray data;
};
QList<Row> localRows(const QString& module)
{
    QList<Row> result;
    const auto table =
        engine::admin::execute(localServer, database, u"SELECT VERSION, TARIH, DATA FROM "_s + module);
    for (const QVariantList& row : table.rows)
        result.append({row.value(0).toString(),
                       QDateTime::fromString(row.value(1).toString(), Qt::ISODateWithMs),
                       row.value(2).toByteArray()});
    return result;
}
// The module's local table holds only the central release of that version.
bool holdsCentral(const QString& module, const QString& version)
{
    const QList<Row> rows = localRows(module);
    return rows.size() == 1 && rows.first().version == version &&
           rows.first().date == QDateTime::fromString(centralDate, Qt::ISODateWithMs) &&
           rows.first().data == programArchive(module, centralProgram(module, version));
}
// The module's local table still holds only the release it had before.
bool holdsOld(const QString& module)
{
    const QList<Row> rows = localRows(module);
    return rows.size() == 1 && rows.first().version == u"1.0.0"_s &&
           rows.first().data == programArchive(module, localProgram(module));
}

// What the central form showed, noted each time the copy let window messages through and when it closed.
struct FormSeen
{
    bool shown = false;
    QString caption;
    QStringList titles;
    QList<bool> checked;
    bool listEnabled = true;
    bool mainVisible = true;
    bool waitPanelVisible = true;
    int runState = 0;
    QStringList statuses; // each new status text in turn
    QString statusAtClose;
    bool closed = false;
};

// Watches the central form on a timer that fires whenever window messages are let through; when the status
// reads the trigger, runs the action once, as a user pressing something at that moment would.
class CopyWatch : public QObject
{
public:
    CopyWatch(FormSeen& seen, TfAna* const& main) : m_seen(seen), m_main(main)
    {
        connect(&m_timer, &QTimer::timeout, this, &CopyWatch::poll);
        m_timer.start(0);
    }
    void when(const QString& status, std::function<void()> action)
    {
        m_trigger = status;
        m_action = std::move(action);
    }
    bool fired() const { return m_fired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The form's own pointer, not fUzakSQL: events still arrive while ~QWidget runs, when the object is
        // no longer a TfUzakSQL and the guarded pointer's cast to it would be undefined.
        if (watched == m_watched && event->type() == QEvent::Close && event->isAccepted()) {
            m_seen.statusAtClose = fUzakSQL->lblAciklama->text();
            m_seen.closed = true;
        }
        return false;
    }

private:
    void poll()
    {
        TfUzakSQL* form = fUzakSQL.data();
        if (!form || !form->isVisible())
            return;
        if (!m_seen.shown) {
            m_seen.shown = true;
            m_seen.caption = form->windowTitle();
            for (int i = 0; i < form->cboxModuller->count(); ++i) {
                m_seen.titles << form->cboxModuller->item(i)->text();
                m_seen.checked << (form->cboxModuller->item(i)->checkState() == Qt::Checked);
            }
            m_seen.listEnabled = form->cboxModuller->isEnabled();
            m_seen.mainVisible = m_main && m_main->isVisible();
            m_seen.waitPanelVisible = m_main && m_main->pBekle->isVisible();
            m_seen.runState = m_main ? m_main->Tag() : 0;
            m_watched = form;
            form->installEventFilter(this);
        }
        const QString status = form->lblAciklama->isVisible() ? form->lblAciklama->text() : QString();
        if (m_seen.statuses.isEmpty() || m_seen.statuses.last() != status)
            m_seen.statuses << status;
        if (!m_fired && m_action && status == m_trigger) {
            m_fired = true;
            m_action();
        }
    }

    FormSeen& m_seen;
    TfAna* const& m_main;
    const QObject* m_watched = nullptr;
    QTimer m_timer;
    QString m_trigger;
    std::function<void()> m_action;
    bool m_fired = false;
};

} // namespace

class TestCentral : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<UpdaterStartup> m_startup;
    std::unique_ptr<QObject> m_driver; // parent of the timers that drive modal forms
    TfAna* m_main = nullptr;
    QStringList m_modalsSeen;
    QList<bool> m_listChecked;
    std::unique_ptr<ModalWatchdog> m_watchdog;

    QStringList logLines() const { return m_startup ? m_startup->logForm()->lines() : QStringList(); }
    QString installedVersion(const QString& module) const
    {
        return app::IniFile(m_site->programFile(u"Karvexa.ini"_s)).readString(u"SERVER"_s, module, u"?"_s);
    }

    void writeSettings(const QByteArray& central)
    {
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=" + loginPassword.toUtf8() + "\r\n" + central);
    }

    TfAna& start()
    {
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare({u"GuncelVelka"_s});
        m_main = m_startup->mainForm();
        return *m_main;
    }

    // "&İleri" with the central mode chosen: the radio button stays greyed out, the dispatch runs the mode.
    TfAna& runCentralMode()
    {
        TfAna& form = start();
        form.show();
        form.rbMerkezTerminal->setChecked(true);
        form.bbtnileri->click();
        return form;
    }

    // The terminal update's list and installation forms, answered "&İleri" and "&Güncelle".
    void installWhateverTheListOffers()
    {
        auto* timer = new QTimer(m_driver.get());
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, m_driver.get(), [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (!m_modalsSeen.isEmpty() && m_modalsSeen.last() == modal->objectName()))
                return;
            m_modalsSeen << modal->objectName();
            if (auto* list = qobject_cast<TfModuller*>(modal)) {
                for (int i = 0; i < list->cboxModuller->count(); ++i)
                    m_listChecked << (list->cboxModuller->item(i)->checkState() == Qt::Checked);
                QTimer::singleShot(0, list->bbtnileri, &QPushButton::click);
            } else if (auto* result = qobject_cast<TfSonuc*>(modal)) {
                QTimer::singleShot(0, result->bbtnGuncelle, &QPushButton::click);
            }
        });
        timer->start();
    }

    static QList<bool> marksFor(const QStringList& modules)
    {
        QList<bool> marks(moduleNames.size(), false);
        for (const QString& m : modules)
            marks[moduleNames.indexOf(m)] = true;
        return marks;
    }

private slots:
    void initTestCase()
    {
        // No X server is ever reached: window lookups go through the site's stand-in.
        qunsetenv("DISPLAY");
        app::prepareForms();
    }

    void init()
    {
        edition() = EditionRecord();
        m_watchdog = std::make_unique<ModalWatchdog>();
        m_modalsSeen.clear();
        m_listChecked.clear();
        m_driver = std::make_unique<QObject>();
        m_site = std::make_unique<TestSite>();
        writeSettings("CentralServerName=" + centralServer.toUtf8() +
                      "\r\nCentralPassword=" + centralPassword.toUtf8() + "\r\n");

        const QString config = m_site->path(u"engine/engine.cfg"_s);
        writeFile(config, "[Engine]\nVersion=1280\nDataRoot=data\n");
        engine::Session::setConfigurationFile(config);
        engine::admin::createServer(localServer, u"sa-pw-local"_s);
        engine::admin::createDatabase(localServer, database);
        engine::admin::addLogin(localServer, u"KARVEXA"_s, loginPassword);
        engine::admin::createServer(centralServer, u"sa-pw-central"_s);
        engine::admin::createDatabase(centralServer, database);
        engine::admin::addLogin(centralServer, u"UZAKKARVEXA"_s, centralPassword);
        // Installed and local versions agree; a central table is made where a test puts a release.
        QByteArray ini = "[SERVER]\r\nServerAdi=SQLHOST\r\n";
        QString tables;
        for (const QString& module : moduleNames) {
            tables +=
                u"CREATE TABLE %1 (VERSION varchar(10) primary key not null, TARIH datetime, DATA image); "
                "INSERT INTO %1 VALUES ('1.0.0', '2020-01-01T12:00:00.000', 0x%2); "_s.arg(
                    module, QString::fromLatin1(programArchive(module, localProgram(module)).toHex()));
            ini += module.toLatin1() + "=1.0.0\r\n";
        }
        engine::admin::execute(localServer, database, tables);
        m_site->writeProgramFile(u"Karvexa.ini"_s, ini);
    }

    void cleanup()
    {
        QVERIFY2(!m_watchdog->fired(), "a form stayed open and had to be closed");
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        QVERIFY2(m_site->dialogs().pendingAnswers() == 0, "an answer was queued for a question never asked");
        QVERIFY2(QApplication::activeModalWidget() == nullptr, "a modal form is still open");
        m_driver.reset();
        delete fUzakSQL.data();
        if (m_main)
            m_main->setTag(-1); // so that freeing the main form asks nothing
        m_main = nullptr;
        m_startup.reset();
        engine::Session::setConfigurationFile(QString());
        m_site.reset();
    }

    void newerCentralModulesAreCopiedAndInstalled()
    {
        putCentral(u"MORDELAN"_s, u"1.2.0"_s);
        putCentral(u"NUBDA"_s, u"1.0.10"_s);
        // A central release older than the local one is never copied back.
        putCentral(u"BOSTRAK"_s, u"0.9.9"_s);
        FormSeen seen;
        CopyWatch watch(seen, m_main);
        installWhateverTheListOffers();
        TfAna& main = runCentralMode();

        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, u"   Uzak Versiyon Güncellemeleri"_s);
        QCOMPARE(seen.titles, edition().ModuleTitles);
        QCOMPARE(seen.checked, marksFor({u"MORDELAN"_s, u"NUBDA"_s}));
        QVERIFY(!seen.listEnabled);
        QVERIFY(!seen.mainVisible);
        QVERIFY(!seen.waitPanelVisible);
        QCOMPARE(seen.runState, 1);
        QCOMPARE(seen.statuses, (QStringList{copying(u"MORDELAN"_s), storing(u"MORDELAN"_s),
                                             copying(u"NUBDA"_s), storing(u"NUBDA"_s)}));
        QVERIFY(seen.closed);
        QCOMPARE(seen.statusAtClose, u"Güncelleme İçin İleri Tıklayınız..."_s);

        // The central rows became the local ones: version, date and archive.
        QVERIFY(holdsCentral(u"MORDELAN"_s, u"1.2.0"_s));
        QVERIFY(holdsCentral(u"NUBDA"_s, u"1.0.10"_s));
        for (const QString& module : moduleNames)
            if (module != u"MORDELAN"_s && module != u"NUBDA"_s)
                QVERIFY2(holdsOld(module), qPrintable(module));

        // Then the terminal update installed them on this computer.
        QCOMPARE(m_modalsSeen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        QCOMPARE(m_listChecked, marksFor({u"MORDELAN"_s, u"NUBDA"_s}));
        QCOMPARE(m_site->readProgramFile(u"MORDELAN.exe"_s), centralProgram(u"MORDELAN"_s, u"1.2.0"_s));
        QCOMPARE(m_site->readProgramFile(u"NUBDA.exe"_s), centralProgram(u"NUBDA"_s, u"1.0.10"_s));
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.2.0"_s);
        QCOMPARE(installedVersion(u"BOSTRAK"_s), u"1.0.0"_s);
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{installed});
        QVERIFY2(logLines().isEmpty(), qPrintable(logLines().join(u'\n')));
        QVERIFY(!main.rbMerkezTerminal->isEnabled());
        QVERIFY(!main.road().store().dbUzakSQL->isOpen());
        QCOMPARE(main.Tag(), -1);
        QVERIFY(app::application().terminated());
        QTRY_VERIFY(fUzakSQL.isNull()); // freed once closed
    }

    void centralVersionDecides_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("local");   // empty: the local table has no row
        QTest::addColumn<QString>("central"); // empty: no row; "missing": no table
        QTest::addColumn<bool>("copied");
        QTest::newRow("2.1.9 then 2.1.10 centrally: components are numbers, copied")
            << u"MORDELAN"_s << u"2.1.9"_s << u"2.1.10"_s << true;
        QTest::newRow("2.1.10 then 2.1.9 centrally: older, not copied")
            << u"MORDELAN"_s << u"2.1.10"_s << u"2.1.9"_s << false;
        QTest::newRow("equal versions: not copied") << u"MORDELAN"_s << u"2.1.10"_s << u"2.1.10"_s << false;
        QTest::newRow("an empty local table takes any central release")
            << u"NUBDA"_s << QString() << u"0.0.1"_s << true;
        QTest::newRow("an empty central table is never copied")
            << u"NUBDA"_s << QString() << QString() << false;
        QTest::newRow("a missing central table is never copied")
            << u"NUBDA"_s << u"1.0.0"_s << u"missing"_s << false;
        QTest::newRow("the updater itself is copied like any other module")
            << u"GUNCELVELKA"_s << u"1.0.0"_s << u"1.0.1"_s << true;
    }
    void centralVersionDecides()
    {
        QFETCH(QString, module);
        QFETCH(QString, local);
        QFETCH(QString, central);
        QFETCH(bool, copied);
        if (local.isEmpty())
            engine::admin::execute(localServer, database, u"DELETE FROM "_s + module);
        else
            putRow(localServer, module, local, u"2020-01-01T12:00:00.000"_s,
                   programArchive(module, localProgram(module)));
        if (central.isEmpty())
            createModuleTable(centralServer, module);
        else if (central != u"missing"_s)
            putCentral(module, central);
        const QList<Row> before = localRows(module);
        FormSeen seen;
        CopyWatch watch(seen, m_main);
        // Only the list is looked at; what the installation does with the updater is another story.
        auto* timer = new QTimer(m_driver.get());
        connect(timer, &QTimer::timeout, m_driver.get(), [this] {
            if (auto* list = qobject_cast<TfModuller*>(QApplication::activeModalWidget())) {
                m_modalsSeen << list->objectName();
                list->reject();
            }
        });
        timer->start(5);
        if (copied)
            m_site->dialogs().answer(app::DialogButton::Yes); // leaving the program after the closed list
        runCentralMode();

        if (copied) {
            QCOMPARE(seen.checked, marksFor({module}));
            QVERIFY(holdsCentral(module, central));
            QCOMPARE(m_modalsSeen, QStringList{u"fModuller"_s});
            QCOMPARE(m_site->dialogs().shownTexts(),
                     QStringList{u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s});
        } else {
            // The information box, then the program ends: no form of the mode, no table written, no terminal
            // update.
            QVERIFY(!seen.shown);
            QCOMPARE(m_site->dialogs().shownTexts(), QStringList{noUpdate});
            QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Information);
            QVERIFY(app::application().terminated());
            QVERIFY(m_modalsSeen.isEmpty());
            const QList<Row> after = localRows(module);
            QCOMPARE(after.size(), before.size());
            if (!before.isEmpty())
                QCOMPARE(after.first().data, before.first().data);
        }
        QVERIFY(logLines().isEmpty());
    }

    void unreachableCentralServerOffersNothing_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("no such server") << QByteArray(
            "CentralServerName=YOKHOST\r\nCentralPassword=" + centralPassword.toUtf8() + "\r\n");
        QTest::newRow("a wrong password")
            << QByteArray("CentralServerName=MERKEZHOST\r\nCentralPassword=wrong\r\n");
    }
    void unreachableCentralServerOffersNothing()
    {
        QFETCH(QByteArray, settings);
        for (const QString& module : moduleNames)
            putCentral(module, u"9.0.0"_s);
        writeSettings(settings);
        TfAna& main = runCentralMode();

        // No error of the central server is shown: nothing is newer, and the program ends.
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{noUpdate});
        QVERIFY(app::application().terminated());
        QVERIFY(!main.road().store().dbUzakSQL->isOpen());
        QVERIFY(main.road().store().dbUzakSQL->loginPrompt());
        for (const QString& module : moduleNames)
            QVERIFY2(holdsOld(module), qPrintable(module));
        QVERIFY(logLines().isEmpty());
    }

    void aFailedCentralOpenIsTriedAgainWithTheSameParameters()
    {
        TfAna& main = start();
        edition().CentralServerName = u"SPATHOST"_s;
        main.MerkezSQLParametreBaglan(*main.road().store().dbUzakSQL);
        QVERIFY(!main.road().store().dbUzakSQL->isOpen());
        QVERIFY(main.road().store().dbUzakSQL->loginPrompt());
        QVERIFY(m_site->dialogs().shown().isEmpty());

        // The server comes up: the next read opens the connection with the stored parameters, asking nobody.
        engine::admin::createServer(u"SPATHOST"_s, u"sa-pw-late"_s);
        engine::admin::createDatabase(u"SPATHOST"_s, database);
        engine::admin::addLogin(u"SPATHOST"_s, u"UZAKKARVEXA"_s, centralPassword);
        createModuleTable(u"SPATHOST"_s, u"MORDELAN"_s);
        putRow(u"SPATHOST"_s, u"MORDELAN"_s, u"3.0.0"_s, centralDate, "x");
        main.road().store().qrySqlVer->setDatabase(main.road().store().dbUzakSQL);
        TVersionTarih found;
        main.VersiyonBulSQL(*main.road().store().qrySqlVer, u"MORDELAN"_s, found);
        QCOMPARE(found.Version, u"3.0.0"_s);
        QVERIFY(main.road().store().dbUzakSQL->isOpen());
        QVERIFY(m_site->dialogs().shown().isEmpty());
    }

    void aMissingCentralSettingIsNamed_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("named");
        QTest::newRow("no server name")
            << QByteArray("CentralPassword=" + centralPassword.toUtf8() + "\r\n") << u"CentralServerName"_s;
        QTest::newRow("no password") << QByteArray("CentralServerName=MERKEZHOST\r\n")
                                     << u"CentralPassword"_s;
    }
    void aMissingCentralSettingIsNamed()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, named);
        putCentral(u"MORDELAN"_s, u"2.0.0"_s);
        writeSettings(settings);
        TfAna& main = runCentralMode();

        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shownTexts().first().contains(named),
                 qPrintable(m_site->dialogs().shownTexts().first()));
        QVERIFY(!fUzakSQL);
        QVERIFY(main.isVisible());
        QVERIFY(holdsOld(u"MORDELAN"_s));
    }

    void cancellingDuringTheCopy_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("byCloseBox");
        QTest::addColumn<app::DialogButton>("answer");
        QTest::addColumn<int>("stored"); // of the five modules, in order
        QTest::newRow("\"&Vazgeç\" answered No: the copy goes on")
            << copying(u"MORDELAN"_s) << false << app::DialogButton::No << 5;
        QTest::newRow("the close box asks the same; No: the copy goes on")
            << copying(u"TULPEMIR"_s) << true << app::DialogButton::No << 5;
        QTest::newRow("Yes between modules after two of five: two new rows, three old")
            << copying(u"FUNDEL"_s) << false << app::DialogButton::Yes << 2;
        QTest::newRow("the close box answered Yes after two of five: the same")
            << copying(u"FUNDEL"_s) << true << app::DialogButton::Yes << 2;
        QTest::newRow("Yes while the third is stored: its old row stays, never none")
            << storing(u"FUNDEL"_s) << false << app::DialogButton::Yes << 2;
    }
    void cancellingDuringTheCopy()
    {
        QFETCH(QString, when);
        QFETCH(bool, byCloseBox);
        QFETCH(app::DialogButton, answer);
        QFETCH(int, stored);
        for (const QString& module : fiveModules)
            putCentral(module, u"1.1.0"_s);
        FormSeen seen;
        CopyWatch watch(seen, m_main);
        bool formStayed = false;
        watch.when(when, [&] {
            m_site->dialogs().answer(answer);
            if (byCloseBox)
                fUzakSQL->close();
            else
                fUzakSQL->bbtnVazgec->click();
            formStayed = fUzakSQL && fUzakSQL->isVisible();
        });
        installWhateverTheListOffers();
        runCentralMode();

        QVERIFY(watch.fired());
        QVERIFY(formStayed);
        QCOMPARE(m_site->dialogs().shownTexts().value(0), cancelQuestion);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
        for (int i = 0; i < fiveModules.size(); ++i) {
            const QString& module = fiveModules[i];
            QVERIFY2(i < stored ? holdsCentral(module, u"1.1.0"_s) : holdsOld(module), qPrintable(module));
        }
        if (answer == app::DialogButton::Yes) {
            // The program ends at once: no further question, no terminal update.
            QCOMPARE(m_site->haltCode(), 0);
            QCOMPARE(m_site->dialogs().shownTexts(), QStringList{cancelQuestion});
            QVERIFY(m_modalsSeen.isEmpty());
        } else {
            QCOMPARE(m_site->haltCode(), -1);
            QCOMPARE(m_site->dialogs().shownTexts(), (QStringList{cancelQuestion, installed}));
            QCOMPARE(m_modalsSeen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        }
    }

    void aFailingStoreIsLoggedAndTheOthersGoOn()
    {
        putCentral(u"MORDELAN"_s, u"1.1.0"_s);
        putCentral(u"NUBDA"_s, u"1.1.0"_s);
        putCentral(u"BOSTRAK"_s, u"1.1.0"_s);
        // Missing locally: any central release is newer, and storing it fails.
        engine::admin::execute(localServer, database, u"DROP TABLE NUBDA"_s);
        installWhateverTheListOffers();
        runCentralMode();

        QCOMPARE(logLines(),
                 QStringList{u"NUBDA modülü local sqle yazılamadı: Invalid object name 'NUBDA'."_s});
        QVERIFY(holdsCentral(u"MORDELAN"_s, u"1.1.0"_s));
        QVERIFY(holdsCentral(u"BOSTRAK"_s, u"1.1.0"_s));
        QCOMPARE(m_modalsSeen, (QStringList{u"fModuller"_s, u"fSonuc"_s}));
        QCOMPARE(m_listChecked, marksFor({u"MORDELAN"_s, u"BOSTRAK"_s}));
        // The others are installed, but the run is not reported a success.
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{incomplete});
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
    }

    void aCentralRowGoneBeforeItsCopyIsSkipped()
    {
        putCentral(u"MORDELAN"_s, u"1.1.0"_s);
        putCentral(u"NUBDA"_s, u"1.1.0"_s);
        // An archive left by an earlier run must not be stored under the central version.
        writeFile(m_site->programFile(u"TEMP/NUBDA.tmp"_s), programArchive(u"NUBDA"_s, "stale"));
        FormSeen seen;
        CopyWatch watch(seen, m_main);
        watch.when(copying(u"MORDELAN"_s),
                   [] { engine::admin::execute(centralServer, database, u"DELETE FROM NUBDA"_s); });
        installWhateverTheListOffers();
        runCentralMode();

        QVERIFY(watch.fired());
        QCOMPARE(logLines(), QStringList{u"NUBDA modülü merkez sqlden tempe yüklenemedi"_s});
        QVERIFY(holdsCentral(u"MORDELAN"_s, u"1.1.0"_s));
        QVERIFY(holdsOld(u"NUBDA"_s));
        QVERIFY(!seen.statuses.contains(storing(u"NUBDA"_s)));
        QCOMPARE(m_listChecked, marksFor({u"MORDELAN"_s}));
        QCOMPARE(installedVersion(u"NUBDA"_s), u"1.0.0"_s);
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{installed});
    }

    void anErrorStopsTheCopyAndTheFormStillEndsTheProgram()
    {
        putCentral(u"MORDELAN"_s, u"1.1.0"_s);
        putCentral(u"NUBDA"_s, u"1.1.0"_s);
        FormSeen seen;
        CopyWatch watch(seen, m_main);
        watch.when(copying(u"MORDELAN"_s),
                   [] { engine::admin::execute(centralServer, database, u"DROP TABLE NUBDA"_s); });
        TfAna& main = runCentralMode();

        // The error's own text; the copy stopped at that module, what was stored before keeps its new row.
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shownTexts().first().contains(u"NUBDA"_s),
                 qPrintable(m_site->dialogs().shownTexts().first()));
        QVERIFY(holdsCentral(u"MORDELAN"_s, u"1.1.0"_s));
        QVERIFY(holdsOld(u"NUBDA"_s));
        QVERIFY(m_modalsSeen.isEmpty());
        QVERIFY(fUzakSQL && fUzakSQL->isVisible());
        QVERIFY(!main.isVisible());
        QVERIFY(!app::application().terminated());

        // The form is the only window left: its close box asks, and Yes ends the program.
        m_site->dialogs().answer(app::DialogButton::No);
        fUzakSQL->close();
        QVERIFY(fUzakSQL && fUzakSQL->isVisible());
        m_site->dialogs().answer(app::DialogButton::Yes);
        fUzakSQL->close();
        QCOMPARE(m_site->haltCode(), 0);
        QCOMPARE(m_site->dialogs().shownTexts().mid(1), QStringList(2, cancelQuestion));
    }

    void theFormsTextsFitTheirControls()
    {
        TfUzakSQL form;
        form.show();
        QCOMPARE(form.size(), QSize(392, 265));
        QCOMPARE(form.Label1->text(), u"Güncellenen Modüller :"_s);
        QCOMPARE(form.bbtnVazgec->text(), u"&Vazgeç"_s);
        QVERIFY(form.lblAciklama->isHidden());
        QVERIFY(!form.cboxModuller->isEnabled());
        const QStringList statuses{u"Bilgiler Yükleniyor Lütfen Bekleyiniz..."_s, storing(u"DEVIRVELKA"_s),
                                   copying(u"VELKAMIRDUSE"_s), u"Güncelleme İçin İleri Tıklayınız..."_s};
        for (const QString& status : statuses)
            QVERIFY2(form.lblAciklama->fontMetrics().horizontalAdvance(status) <= form.lblAciklama->width(),
                     qPrintable(status));
        QVERIFY(form.Label1->fontMetrics().horizontalAdvance(form.Label1->text()) <= form.Label1->width());
        QVERIFY(form.bbtnVazgec->sizeHint().width() <= form.bbtnVazgec->width());
        for (QWidget* w : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.cboxModuller),
                           static_cast<QWidget*>(form.lblAciklama), static_cast<QWidget*>(form.bbtnVazgec)})
            QVERIFY2(form.rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (const QString& title : edition().ModuleTitles)
            addModuleItem(form.cboxModuller, title, true);
        const QStringList cut = controlsWithCutText(form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
        // Esc does not end it either.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestCentral)
#include "tst_central.moc"
