// The update road's steps driven on core alone, without a form.

#include "TestSite.h"

#include "Feedback.h"
#include "Installation.h"
#include "ModuleSet.h"
#include "ModuleStore.h"
#include "RunState.h"
#include "TempArchives.h"
#include "Texts.h"
#include "UpdateRoad.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/IniFile.h"
#include "engine/admin.h"
#include "engine/session.h"
#include "engine/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct LogLines : Feedback
{
    QStringList lines;
    void writeLog(const QString& line) override { lines.append(line); }
    void busy(bool) override {}
};

struct NoView : InstallationView
{
    void showInstalling(const QString&) override {}
    void hideInstalling() override {}
};

const QString module = u"FUNDEL"_s;

const QString localServer = u"SQLHOST"_s;
const QString centralServer = u"MERKEZHOST"_s;
const QString database = u"FIRMAVELKA"_s;
const QString centralDate = u"2024-03-05T10:30:00.000"_s;

// What the central copy showed on its progress form.
struct CentralSeen : CentralRoadView
{
    QStringList titles;
    QList<bool> selected;
    QStringList statuses;
    QStringList steps; // "open", "discard", "show", "close" in turn
    void openCentralProgress(const QStringList& t, const QList<bool>& s) override
    {
        titles = t;
        selected = s;
        steps << u"open"_s;
    }
    void discardCentralProgress() override { steps << u"discard"_s; }
    void showCentralProgress() override { steps << u"show"_s; }
    void closeCentralProgress() override { steps << u"close"_s; }
    void showStatus(const QString& text) override { statuses << text; }
};

void putRow(const QString& server, const QString& table, const QString& version, const QByteArray& data)
{
    engine::admin::execute(
        server, database,
        u"if not exists(select * from sysobjects where name='%1') CREATE TABLE %1 "
        u"(VERSION varchar(10) primary key not null, TARIH datetime, DATA image)"_s.arg(table));
    engine::admin::execute(server, database, u"DELETE FROM "_s + table);
    engine::admin::execute(server, database,
                           u"INSERT INTO %1 (VERSION, TARIH, DATA) VALUES ('%2', '%3', 0x%4)"_s.arg(
                               table, version, centralDate, QString::fromLatin1(data.toHex())));
}

// The local table's rows as "VERSION:DATA".
QStringList localRows(const QString& table)
{
    QStringList rows;
    for (const QVariantList& row :
         engine::admin::execute(localServer, database, u"SELECT VERSION, DATA FROM "_s + table).rows)
        rows << row.value(0).toString() + u':' + QString::fromLatin1(row.value(1).toByteArray());
    return rows;
}

// What the terminal update's choice listed, each mark as it was last set.
struct ListSeen : TerminalRoadView
{
    QStringList titles;
    QList<bool> checked;
    void addModule(const QString& title) override
    {
        titles << title;
        checked << false;
    }
    void setModuleChecked(int index, bool on) override { checked[index] = on; }
};

struct StatusSeen : StatusSink
{
    bool shown = false;
    void showStatus(const QString&) override { shown = true; }
    void hideStatus() override { shown = false; }
};

} // namespace

class TestRoad : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSite> m_site;
    LogLines m_log;

    // The local engine server with the edition's login; the edition's local connection names it.
    void startLocalServer()
    {
        edition().LocalServerName = localServer;
        const QString config = m_site->path(u"engine/engine.cfg"_s);
        QDir().mkpath(m_site->path(u"engine"_s));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Engine]\nVersion=1280\nDataRoot=data\n");
        file.close();
        engine::Session::setConfigurationFile(config);
        engine::admin::createServer(localServer, u"sa-local"_s);
        engine::admin::createDatabase(localServer, database);
        engine::admin::addLogin(localServer, u"KARVEXA"_s, u"local-pw"_s);
    }

    QString installedVersion() const
    {
        return app::IniFile(m_site->programFile(u"Karvexa.ini"_s)).readString(u"SERVER"_s, module, u"?"_s);
    }

private slots:
    void init()
    {
        edition() = EditionRecord();
        SelectEdition(u"VELKA"_s);
        m_site = std::make_unique<TestSite>();
        m_log.lines.clear();
        installFeedback(&m_log);
        clearStoreFailed();
        setRunState(0);
    }

    void cleanup()
    {
        installFeedback(nullptr);
        m_site.reset();
        edition() = EditionRecord();
    }

    // The extractor's file lines end in the success word too, and its output reaches the file in blocks: only
    // an extractor that ended by itself with 0, its last line the success word's, has unpacked the module.
    void anExtractorCountsOnlyWhenItEndedWellAndSaidSo_data()
    {
        QTest::addColumn<QByteArray>("extractor");
        QTest::addColumn<bool>("installed");
        QTest::newRow("ended with 0 after its success line: installed")
            << QByteArray("printf 'FUNDEL.exe  Tamam\\r\\nTamam\\r\\n'\nexit 0") << true;
        QTest::newRow("killed just after a file line: a failed module")
            << QByteArray("printf 'FUNDEL.exe  Tamam\\r\\n'\nkill -9 $$") << false;
        QTest::newRow("ended with 1 after a success line: a failed module")
            << QByteArray("printf 'FUNDEL.exe  Tamam\\r\\nTamam\\r\\n'\nexit 1") << false;
        QTest::newRow("ended with 0 without the success line: a failed module")
            << QByteArray("printf 'FUNDEL.exe  Hata\\r\\n'\nexit 0") << false;
    }
    void anExtractorCountsOnlyWhenItEndedWellAndSaidSo()
    {
        QFETCH(QByteArray, extractor);
        QFETCH(bool, installed);
        const QString shim = m_site->programFile(u"unrar.exe"_s);
        m_site->writeProgramFile(u"unrar.exe"_s, "#!/bin/sh\n" + extractor + "\n");
        QVERIFY(QFile::setPermissions(shim, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        m_site->writeProgramFile(u"Karvexa.ini"_s, "[SERVER]\r\nFUNDEL=1.0.0\r\n");
        QVERIFY(QDir().mkpath(temporaryFolder()));
        m_site->writeProgramFile(u"TEMP/FUNDEL.tmp"_s, "an archive");
        ModuleSet modules = ModuleSet::of(edition());
        const int index = int(modules.names.indexOf(module));
        QVERIFY(index > 1);
        for (int i = 0; i < modules.count(); ++i)
            modules.selected[i] = i == index;

        NoView view;
        Installation(view, modules, [](const QString&) { return u"1.0.1"_s; }).run();

        QCOMPARE(installedVersion(), installed ? u"1.0.1"_s : u"1.0.0"_s);
        QCOMPARE(m_log.lines,
                 installed ? QStringList() : QStringList{u"FUNDEL modülü tempden çıkartılamadı"_s});
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{installed ? u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s
                                       : texts::installIncomplete()});
        QCOMPARE(runState(), -1);
    }

    // The central copy on its own: the releases newer on the central server are stored in the local tables
    // through TEMP and the terminal update follows; nothing newer ends the program without showing the form;
    // a store that fails is logged with the engine's reason and the others go on.
    void theCentralCopyStoresWhatIsNewer_data()
    {
        QTest::addColumn<QStringList>("central"); // modules with a newer central release
        QTest::addColumn<QString>("dropped");     // a local table that is missing
        QTest::addColumn<bool>("terminalFollows");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("two newer releases are stored, the terminal update follows")
            << QStringList{u"MORDELAN"_s, u"NUBDA"_s} << QString() << true
            << QStringList{u"open"_s, u"show"_s, u"close"_s} << QStringList();
        QTest::newRow("nothing newer: the form is never shown and the program ends")
            << QStringList() << QString() << false << QStringList{u"open"_s, u"discard"_s} << QStringList();
        QTest::newRow("a failing store is logged and the others go on")
            << QStringList{u"MORDELAN"_s, u"NUBDA"_s} << u"NUBDA"_s << true
            << QStringList{u"open"_s, u"show"_s, u"close"_s}
            << QStringList{u"NUBDA modülü local sqle yazılamadı: Invalid object name 'NUBDA'."_s};
    }
    void theCentralCopyStoresWhatIsNewer()
    {
        QFETCH(QStringList, central);
        QFETCH(QString, dropped);
        QFETCH(bool, terminalFollows);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, logged);
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=local-pw\r\nCentralServerName=" +
                                  centralServer.toUtf8() + "\r\nCentralPassword=central-pw\r\n");
        edition() = EditionRecord();
        SelectEdition(u"VELKA"_s);
        startLocalServer();
        const auto restore = qScopeGuard([] { engine::Session::setConfigurationFile(QString()); });
        engine::admin::createServer(centralServer, u"sa-central"_s);
        engine::admin::createDatabase(centralServer, database);
        engine::admin::addLogin(centralServer, edition().CentralUserName, u"central-pw"_s);
        const EditionRecord& r = edition();
        for (int i = 0; i < r.ModuleCount; ++i)
            putRow(localServer, r.ModuleNames[i], u"1.0.0"_s, "old " + r.ModuleNames[i].toLatin1());
        for (const QString& m : central)
            putRow(centralServer, m, u"1.1.0"_s, "new " + m.toLatin1());
        if (!dropped.isEmpty())
            engine::admin::execute(localServer, database, u"DROP TABLE "_s + dropped);
        QVERIFY(QDir().mkpath(temporaryFolder()));

        UpdateRoad road;
        CentralSeen seen;
        const RoadNext next = road.centralToStore(seen);

        QCOMPARE(next == RoadNext::Terminal, terminalFollows);
        QCOMPARE(seen.steps, steps);
        QCOMPARE(m_log.lines, logged);
        QCOMPARE(app::application().terminated(), !terminalFollows);
        QCOMPARE(storeFailed(), !dropped.isEmpty());
        QList<bool> marks(r.ModuleCount, false);
        for (const QString& m : central)
            marks[r.ModuleNames.indexOf(m)] = true;
        QCOMPARE(seen.selected, marks);
        QCOMPARE(seen.titles, r.ModuleTitles.mid(0, r.ModuleCount));
        for (const QString& m : central)
            if (m != dropped)
                QCOMPARE(localRows(m), QStringList{u"1.1.0:new "_s + m});
        QCOMPARE(m_site->dialogs().shownTexts(),
                 terminalFollows ? QStringList() : QStringList{u"Herhangi bir güncelleme yok."_s});
        if (terminalFollows)
            QCOMPARE(seen.statuses.last(), u"Güncelleme İçin İleri Tıklayınız..."_s);
    }

    // The terminal update on its own: the modules whose table holds a newer release than the ini file names
    // are listed checked, the others unchecked (a missing table among them, nothing logged); the copy then
    // writes the chosen ones to TEMP byte for byte, an empty table writes nothing, and every other module's
    // old archive is gone.
    void theTerminalChoiceCopiesWhatIsNewerToTemp_data()
    {
        QTest::addColumn<QStringList>("newer");   // modules with a release newer than the installed one
        QTest::addColumn<QStringList>("written"); // the archives in TEMP afterwards
        QTest::newRow("two newer releases are chosen and copied")
            << QStringList{u"MORDELAN"_s, u"FUNDEL"_s} << QStringList{u"FUNDEL.tmp"_s, u"MORDELAN.tmp"_s};
        QTest::newRow("nothing newer: nothing chosen, TEMP emptied") << QStringList() << QStringList();
    }
    void theTerminalChoiceCopiesWhatIsNewerToTemp()
    {
        QFETCH(QStringList, newer);
        QFETCH(QStringList, written);
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=local-pw\r\n");
        edition() = EditionRecord();
        SelectEdition(u"VELKA"_s);
        startLocalServer();
        const auto restore = qScopeGuard([] { engine::Session::setConfigurationFile(QString()); });
        m_site->writeProgramFile(
            u"Karvexa.ini"_s,
            "[SERVER]\r\nServerAdi=SQLHOST\r\nFUNDEL=1.0.0\r\nMORDELAN=1.0.0\r\nNUBDA=1.0.0\r\n");
        putRow(localServer, u"NUBDA"_s, u"1.0.0"_s, "same NUBDA");
        for (const QString& m : newer)
            putRow(localServer, m, u"1.1.0"_s, "new " + m.toLatin1());
        QVERIFY(QDir().mkpath(temporaryFolder()));
        m_site->writeProgramFile(u"TEMP/NUBDA.tmp"_s, "an old archive");

        UpdateRoad road;
        ListSeen list;
        QCOMPARE(road.terminalSelection(list), !newer.isEmpty());
        const EditionRecord& r = edition();
        QList<bool> marks(r.ModuleCount, false);
        for (const QString& m : newer)
            marks[r.ModuleNames.indexOf(m)] = true;
        QCOMPARE(list.titles, r.ModuleTitles.mid(0, r.ModuleCount));
        QCOMPARE(list.checked, marks);
        QCOMPARE(road.modules().selected, marks);

        engine::Table source;
        source.setDatabaseName(u"dbYerelSQL"_s);
        StatusSeen status;
        UpdateRoad::tableToTemp(road.modules(), source, status);
        QCOMPARE(QDir(temporaryFolder()).entryList(QDir::Files, QDir::Name), written);
        for (const QString& m : newer) {
            QFile archive(tempArchivePath(m));
            QVERIFY(archive.open(QIODevice::ReadOnly));
            QCOMPARE(archive.readAll(), "new " + m.toLatin1());
        }
        QVERIFY(!status.shown); // the step's line is gone again
        QCOMPARE(m_log.lines, QStringList());
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRoad)
#include "tst_road.moc"
