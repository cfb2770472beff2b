// The update road's steps driven on core alone, without a form.

#include "TestSite.h"

#include "Feedback.h"
#include "Installation.h"
#include "RunState.h"
#include "TempArchives.h"
#include "Texts.h"
#include "uGenel.h"

#include "app/IniFile.h"

#include <QCoreApplication>
#include <QFile>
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

} // namespace

class TestRoad : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSite> m_site;
    LogLines m_log;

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
        EditionRecord& r = edition();
        const int index = int(r.ModuleNames.indexOf(module));
        QVERIFY(index > 1);
        for (int i = 0; i < r.ModuleCount; ++i)
            r.ModuleSelected[i] = i == index;

        NoView view;
        Installation(view, [](const QString&) { return u"1.0.1"_s; }).run();

        QCOMPARE(installedVersion(), installed ? u"1.0.1"_s : u"1.0.0"_s);
        QCOMPARE(m_log.lines,
                 installed ? QStringList() : QStringList{u"FUNDEL modülü tempden çıkartılamadı"_s});
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{installed ? u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s
                                       : texts::installIncomplete()});
        QCOMPARE(runState(), -1);
    }
};

QTEST_GUILESS_MAIN(TestRoad)
#include "tst_road.moc"
