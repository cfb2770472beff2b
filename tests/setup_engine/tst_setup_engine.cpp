/*
 * Tests EnginePreparation's check for an installed engine. Lines are reported through the callback
 * given at construction, and questions go through the site's scripted dialogs. When the engine is
 * missing, a set-up file is fetched from a local UpdateServer and run only if its SHA-256 matches
 * the site setting. The tests also cover GetInetFile's downloader command line,
 * tuneEngineSettings' rewrites of the INIT registry values, and the enginesetup functions that
 * install an engine and add a server. Each test gets a fresh TestSite and EnginePreparation from
 * init(), and cleanup() fails any test that leaves a shown question unanswered or a queued answer
 * unused.
 */
#include "EnginePreparation.h"
#include "EngineSetup.h"
#include "TestSite.h"
#include "Zsor.h"

#include "app/Error.h"
#include "engine/config.h"
#include "engine/installation.h"
#include "engine/session.h"
#include "platform/programfolder.h"
#include "platform/registry.h"
#include "updateserver/updateserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using app::DialogButton;

const QString initKey = u"Borland\\Database Engine\\Settings\\System\\INIT"_s;
// The question texts are compared exactly against shownTexts(). The code's wording must match
// these strings character for character, in the order the questions are asked.
const QString downloadQuestion = u"BDE Kurulumu indirilsin mi?"_s;
const QString runQuestion = u"BDE Kurulum çalıştırılsın mı?"_s;

// A set-up program that only notes that it ran.
const QByteArray fakeSetup = "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/setup-ran.txt\"\n";

// Gives lowercase hex. laterPressesOfferDownloadAndRun writes the digest in upper case and the run
// is still offered, so the check must ignore letter case.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// On failure, QVERIFY returns only from this helper. The calling test goes on running but is
// already marked as failed.
void writeRegistryString(const QString& key, const QString& name, const QString& value)
{
    platform::Registry registry(platform::Hive::LocalMachine);
    QVERIFY(registry.openKey((u"\\SOFTWARE\\"_s + key).toStdString(), true));
    registry.writeString(name.toStdString(), value.toStdString());
}

// Returns 0 when stat fails, so two missing files would compare equal. A changed inode shows that
// the hive file was replaced rather than rewritten in place.
ino_t inodeOf(const QString& path)
{
    // Value-initialised so every field starts at zero before stat fills it.
    struct stat info
    {
    };
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class TestSetupEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSite> m_site;
    // Holds each line EnginePreparation reports, in order. It is cleared in init, so every test
    // compares only its own lines.
    QStringList m_report;
    // Declared after m_site and reset before it in cleanup, so the preparation object never
    // outlives the site it works in.
    std::unique_ptr<EnginePreparation> m_prep;

    QString hiveFile() const
    {
        return QString::fromStdString(platform::Registry::hiveFile(platform::Hive::LocalMachine));
    }
    // An installed engine: configuration file and the registry value naming it.
    void installEngine(const QByteArray& config = "[Engine]\nVersion=1280\nDataRoot=data\n")
    {
        // checkEngine finds the engine through the CONFIGFILE01 value, which names the file's full
        // path. The default Version=1280 is what the version line reports.
        m_site->writeProgramFile(u"engine.cfg"_s, config);
        writeRegistryString(u"Borland\\Database Engine"_s, u"CONFIGFILE01"_s,
                            m_site->programFile(u"engine.cfg"_s));
    }
    // The fake set-up appends to setup-ran.txt beside itself, so the file exists exactly when it
    // ran at least once.
    bool setupRan() const { return QFile::exists(m_site->programFile(u"setup-ran.txt"_s)); }

private slots:
    // Clears DISPLAY once for the whole run, before any test, so no process started by a test can
    // reach a display.
    void initTestCase() { qunsetenv("DISPLAY"); }
    void init()
    {
        m_site = std::make_unique<TestSite>();
        m_report.clear();
        // The callback only collects lines, so every test can compare the full report afterwards.
        m_prep = std::make_unique<EnginePreparation>([this](const QString& line) { m_report << line; });
    }
    void cleanup()
    {
        // A non-empty unanswered list means a question was shown with no queued answer for it.
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        // An answer left over means a question the test expected was never asked.
        QCOMPARE(m_site->dialogs().pendingAnswers(), 0);
        m_prep.reset();
        // Cleared so the next test's session does not point at a configuration file in a site that
        // is about to be removed.
        engine::Session::setConfigurationFile(QString());
        m_site.reset();
    }

    // With the engine present, the tag passed in as 0 is left at 0 and only the version line is
    // reported.
    void anInstalledEngineReportsItsVersion()
    {
        installEngine();
        int32_t tag = 0;
        QVERIFY(m_prep->checkEngine(tag));
        QCOMPARE(m_report, QStringList{u"BDE Versiyon: 1280"_s});
        QCOMPARE(tag, 0);
    }

    // With tag 0 and no engine, the call only reports, sets the tag to 1 and shows no dialog.
    // Calls with tag 1 are the ones that ask questions.
    void theFirstFailingPressOnlyReports()
    {
        int32_t tag = 0;
        QVERIFY(!m_prep->checkEngine(tag));
        QCOMPARE(m_report, QStringList{u"BDE Kurulu değil!"_s});
        QCOMPARE(tag, 1);
        QVERIFY(m_site->dialogs().shown().isEmpty());
    }

    void aDamagedConfigurationIsNamedWithItsReason()
    {
        // A line that is not a key=value pair makes the file unreadable. The second report line
        // must start with "Hata:" and name engine.cfg.
        installEngine("[Engine]\nVersion=1280\nnonsense here\n");
        int32_t tag = 0;
        QVERIFY(!m_prep->checkEngine(tag));
        QCOMPARE(m_report.size(), 2);
        QCOMPARE(m_report[0], u"BDE Kurulu değil!"_s);
        QVERIFY2(m_report[1].startsWith(u"Hata:"_s) && m_report[1].contains(u"engine.cfg"_s),
                 qPrintable(m_report[1]));
    }

    // Later presses: the download question only without a usable file, the run question whenever a file is
    // there and its digest matches the site's.
    void laterPressesOfferDownloadAndRun_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<DialogButton>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("ran");
        QTest::newRow("no file, download refused: nothing to run")
            << false << QByteArray() << QList<DialogButton>{DialogButton::No} << QStringList{downloadQuestion}
            << false;
        QTest::newRow("an empty file: download refused, the run is still offered")
            << true << QByteArray() << QList<DialogButton>{DialogButton::No, DialogButton::No}
            << QStringList{downloadQuestion, runQuestion} << false;
        QTest::newRow("a file with content: only the run question, answered Yes")
            << true << fakeSetup << QList<DialogButton>{DialogButton::Yes} << QStringList{runQuestion}
            << true;
        QTest::newRow("a file with content: run refused")
            << true << fakeSetup << QList<DialogButton>{DialogButton::No} << QStringList{runQuestion}
            << false;
    }
    // Answers are queued before the call, in the order the questions must appear. In the
    // empty-file row the digest matches the empty file, yet the download question still comes
    // first, and then the run question.
    void laterPressesOfferDownloadAndRun()
    {
        QFETCH(bool, fileThere);
        QFETCH(QByteArray, content);
        QFETCH(QList<DialogButton>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, ran);
        // When no file is written, the digest is that of empty content. The setting is present,
        // but no file exists to match it.
        m_site->writeSiteSettings("[Site]\r\nBdeSetupSha256=" + sha256(content).toUpper().toLatin1() +
                                  "\r\n");
        if (fileThere)
            m_site->writeProgramFile(u"bde.exe"_s, content);
        for (DialogButton answer : answers)
            m_site->dialogs().answer(answer);
        // A tag of 1 stands for a later press, so questions may be asked. The tag stays 1
        // afterwards because the engine is still missing.
        int32_t tag = 1;
        QVERIFY(!m_prep->checkEngine(tag));
        QCOMPARE(m_site->dialogs().shownTexts(), questions);
        QCOMPARE(setupRan(), ran);
        QCOMPARE(m_report, QStringList{u"BDE Kurulu değil!"_s});
        QCOMPARE(tag, 1);
    }

    // A file that is not the site's is never run. Without a digest setting that is said before any question
    // (nothing could be run, so nothing is fetched); a file with another digest is offered for download
    // again.
    void anUnverifiedFileIsNotRun_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no digest setting: no question")
            << QByteArray("[Site]\r\n") << QStringList() << u"site ayarı yok"_s;
        QTest::newRow("an empty digest setting: no question")
            << QByteArray("[Site]\r\nBdeSetupSha256=\r\n") << QStringList() << u"site ayarı yok"_s;
        QTest::newRow("another file's digest: the download is offered again")
            << ("[Site]\r\nBdeSetupSha256=" + sha256("other").toLatin1() + "\r\n")
            << QStringList{downloadQuestion} << u"uyuşmuyor"_s;
    }
    void anUnverifiedFileIsNotRun()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, questions);
        QFETCH(QString, reason);
        m_site->writeSiteSettings(settings);
        m_site->writeProgramFile(u"bde.exe"_s, fakeSetup);
        // One No is queued for each expected question, so cleanup finds nothing unanswered and
        // nothing left over.
        for (qsizetype i = 0; i < questions.size(); ++i)
            m_site->dialogs().answer(DialogButton::No);
        int32_t tag = 1;
        QVERIFY(!m_prep->checkEngine(tag));
        QCOMPARE(m_site->dialogs().shownTexts(), questions);
        QVERIFY(!setupRan());
        QCOMPARE(m_report.size(), 2);
        // The second line names the setting and contains the row's reason text. Rows without a
        // digest and rows with a mismatch therefore report differently.
        QVERIFY2(m_report[1].startsWith(u"bde.exe çalıştırılmadı"_s) &&
                     m_report[1].contains(u"BdeSetupSha256"_s) && m_report[1].contains(reason),
                 qPrintable(m_report[1]));
        QCOMPARE(m_site->readProgramFile(u"bde.exe"_s), fakeSetup); // a refused download removes nothing
    }

    // What the download leaves: only a file with the site's digest stays and is offered to run; an answer
    // that is refused (404) or brings another file leaves nothing, so the next press offers it again.
    void aDownloadLeavesOnlyAUsableFile_data()
    {
        QTest::addColumn<QByteArray>("before"); // the copy in the program folder; null: none
        QTest::addColumn<QByteArray>("served"); // null: the server answers 404
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QStringList>("reported"); // after "BDE Kurulu değil!"
        QTest::addColumn<bool>("trickle");         // the server sends one byte of its answer at a time
        const QString mismatch =
            u"bde.exe çalıştırılmadı: dosyanın SHA-256 özeti 'BdeSetupSha256' site ayarındaki değerle uyuşmuyor."_s;
        QTest::newRow("a copy with another digest is fetched again and run")
            << QByteArray("an older set-up") << fakeSetup << true << QStringList() << false;
        QTest::newRow("an empty copy is fetched again and run")
            << QByteArray("") << fakeSetup << true << QStringList() << false;
        QTest::newRow("a refused download leaves no file")
            << QByteArray() << QByteArray() << false << QStringList() << false;
        QTest::newRow("a refused download removes the unusable copy too")
            << QByteArray("an older set-up") << QByteArray() << false << QStringList() << false;
        QTest::newRow("a download of another file leaves no file and says why")
            << QByteArray() << QByteArray("not the set-up") << false << QStringList{mismatch} << false;
        // Served a byte at a time, headers too: the downloader is stopped at the floor.
        QTest::newRow("a trickling download is ended and leaves no file")
            << QByteArray() << fakeSetup << false << QStringList() << true;
    }
    // Each row runs one press with tag 1 against a local server that serves www/indir/bde.exe.
    void aDownloadLeavesOnlyAUsableFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, served);
        QFETCH(bool, ran);
        QFETCH(QStringList, reported);
        QFETCH(bool, trickle);
        // Set for this test only. The scope guard unsets it even when a check fails. In the
        // trickle row, the body alone is over 50 bytes, so at 300 ms a byte it needs over 15 s,
        // far past the 2-second floor.
        qputenv("VELKA_FLOOR_SECONDS", "2");
        const auto restore = qScopeGuard([] { qunsetenv("VELKA_FLOOR_SECONDS"); });
        QVERIFY(QDir(m_site->path(u"www"_s)).mkpath(u"indir"_s));
        // With no file written, the server answers 404 for the path.
        if (!served.isNull()) {
            QFile f(m_site->path(u"www/indir/bde.exe"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(served);
        }
        updateserver::UpdateServer server(m_site->path(u"www"_s));
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        if (trickle) {
            updateserver::Misbehaviour m;
            m.trickleDelayMs = 300;
            server.setMisbehaviour(u"/indir/bde.exe"_s, m);
        }
        m_site->writeSiteSettings("[Site]\r\nBdeSetupHost=127.0.0.1:" + QByteArray::number(server.port()) +
                                  "\r\nBdeSetupSha256=" + sha256(fakeSetup).toLatin1() + "\r\n");
        if (!before.isNull())
            m_site->writeProgramFile(u"bde.exe"_s, before);
        // The first Yes accepts the download. A second Yes is queued only when the run question is
        // expected, because cleanup fails on an unused answer.
        m_site->dialogs().answer(DialogButton::Yes);
        if (ran)
            m_site->dialogs().answer(DialogButton::Yes);
        int32_t tag = 1;
        QVERIFY(!m_prep->checkEngine(tag));
        // Exactly one request per press, whether the answer was 404, another file or a trickle, so
        // a failed download is not retried within the press.
        QCOMPARE(server.getCount(u"/indir/bde.exe"_s), 1);
        const QStringList questions =
            ran ? QStringList{downloadQuestion, runQuestion} : QStringList{downloadQuestion};
        QCOMPARE(m_site->dialogs().shownTexts(), questions);
        QCOMPARE(setupRan(), ran);
        // bde.exe exists afterwards exactly when it ran. Every failing row leaves no file,
        // including a copy that was there before.
        QCOMPARE(QFile::exists(m_site->programFile(u"bde.exe"_s)), ran);
        QCOMPARE(m_report, QStringList{u"BDE Kurulu değil!"_s} + reported);
    }

    void theSetupIsDownloadedFromTheSiteHostThenVerifiedAndRun()
    {
        QDir(m_site->path(u"www"_s)).mkpath(u"indir"_s);
        QFile served(m_site->path(u"www/indir/bde.exe"_s));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(fakeSetup);
        served.close();
        updateserver::UpdateServer server(m_site->path(u"www"_s));
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        // The host without a scheme, as the downloader is given it.
        m_site->writeSiteSettings("[Site]\r\nBdeSetupHost=127.0.0.1:" + QByteArray::number(server.port()) +
                                  "\r\nBdeSetupSha256=" + sha256(fakeSetup).toLatin1() + "\r\n");
        m_site->writeProgramFile(u"bde.exe"_s, QByteArray()); // an empty leftover is replaced
        m_site->dialogs().answer(DialogButton::Yes);
        m_site->dialogs().answer(DialogButton::Yes);
        int32_t tag = 1;
        QVERIFY(!m_prep->checkEngine(tag));
        // One request, then the served bytes replace the empty leftover exactly.
        QCOMPARE(server.getCount(u"/indir/bde.exe"_s), 1);
        QCOMPARE(m_site->readProgramFile(u"bde.exe"_s), fakeSetup);
        QVERIFY(setupRan());
        // The downloader file is written into the program folder for the download and is still
        // there afterwards.
        QVERIFY(QFile::exists(m_site->programFile(u"WGET.EXE"_s)));
        QCOMPARE(m_report, QStringList{u"BDE Kurulu değil!"_s});
    }

    // A download that brings nothing is not reported as such; whatever the downloader left is never run.
    void aFailedDownloadIsNotReportedAndRunsNothing()
    {
        QVERIFY(QDir(m_site->path(u"www"_s)).mkpath(u"indir"_s));
        updateserver::UpdateServer server(m_site->path(u"www"_s));
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        m_site->writeSiteSettings("[Site]\r\nBdeSetupHost=127.0.0.1:" + QByteArray::number(server.port()) +
                                  "\r\nBdeSetupSha256=" + sha256(fakeSetup).toLatin1() + "\r\n");
        m_site->dialogs().answer(DialogButton::Yes);
        int32_t tag = 1;
        QVERIFY(!m_prep->checkEngine(tag));
        // www/indir exists but holds no bde.exe, so the server answers 404 to the one request.
        QCOMPARE(server.getCount(u"/indir/bde.exe"_s), 1);
        QVERIFY(!setupRan());
        QVERIFY(!QFile::exists(m_site->programFile(u"bde.exe"_s)));
        QCOMPARE(m_report.first(), u"BDE Kurulu değil!"_s);
        // "indirilemedi" is part of the line getInetFileReportsARaisedError expects. A plain
        // failed download must not produce that line.
        for (const QString& line : m_report)
            QVERIFY2(!line.contains(u"indirilemedi"_s), qPrintable(line));
    }

    void aMissingHostIsReportedBeforeAnythingIsRemoved()
    {
        m_site->writeSiteSettings("[Site]\r\nBdeSetupSha256=" + sha256(fakeSetup).toLatin1() + "\r\n");
        m_site->writeProgramFile(u"bde.exe"_s, QByteArray());
        m_site->dialogs().answer(DialogButton::Yes);
        int32_t tag = 1;
        // Without BdeSetupHost the press throws app::Error after the download question is answered
        // Yes.
        QVERIFY_THROWS_EXCEPTION(app::Error, m_prep->checkEngine(tag));
        // The empty leftover is still present, so the missing host is found before any existing
        // copy is removed.
        QVERIFY(QFile::exists(m_site->programFile(u"bde.exe"_s)));
    }

    // The downloader's own command line, seen by a downloader that records it.
    void getInetFileRunsTheDownloaderWithoutProxy()
    {
        // The fake downloader writes each argument on its own line to args.txt beside itself. The
        // permission call below makes it executable by its owner.
        m_site->writeProgramFile(
            u"WGET.EXE"_s,
            "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
        QFile::setPermissions(m_site->programFile(u"WGET.EXE"_s),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString target = m_site->programFile(u"bde.exe"_s);
        QVERIFY(m_prep->GetInetFile(u"host.example/indir/bde.exe"_s, target));
        // The expected arguments are the URL as given, -O with the target path, and then the fixed
        // options, in this order.
        QCOMPARE(QString::fromUtf8(m_site->readProgramFile(u"args.txt"_s)).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"host.example/indir/bde.exe"_s, u"-O"_s, target, u"-t20"_s, u"-T10"_s, u"-N"_s,
                              u"-Y"_s, u"off"_s}));
        // A successful download reports nothing.
        QVERIFY(m_report.isEmpty());
    }

    void getInetFileReportsARaisedError()
    {
        // A command line the process layer refuses raises inside the download.
        const QString target = m_site->programFile(u"bde.exe"_s);
        // A 600-character URL makes the call return false with one report line. The downloader
        // file has already been written by then.
        QVERIFY(!m_prep->GetInetFile(u"host.example/"_s + QString(600, u'x'), target));
        QCOMPARE(m_report, QStringList{u"bde.exe modülü indirilemedi"_s});
        QVERIFY(QFile::exists(m_site->programFile(u"WGET.EXE"_s)));
    }

    // The carried downloader cannot be written (a file stands where the program folder should be, which stops
    // an administrator too): the error is not the download's and reaches the caller unreported.
    void anUnwritableProgramFolderRaisesOutOfTheDownload()
    {
        // A plain file is made the program folder, so the downloader cannot be written there.
        m_site->writeProgramFile(u"not-a-folder"_s, "x");
        platform::setProgramFolderForTesting(m_site->programFile(u"not-a-folder"_s).toStdString());
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 m_prep->GetInetFile(u"h/x"_s, m_site->programFile(u"bde.exe"_s)));
        // Puts the site's own program folder back so the rest of the test and cleanup work in the
        // real folder.
        platform::setProgramFolderForTesting(m_site->programFolder().toStdString());
        // The error passes to the caller without a report line, unlike the failure in
        // getInetFileReportsARaisedError.
        QVERIFY(m_report.isEmpty());
    }

    void settingsThatDifferAreRewritten_data()
    {
        // Each row gives one value's state before tuning and the text tuneEngineSettings must
        // leave.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("letter case differs") << u"SHAREDMEMLOCATION"_s << u"0x5bde"_s << u"0x5BDE"_s;
        QTest::newRow("a missing value reads as empty") << u"MEMSIZE"_s << QString() << u"128"_s;
        QTest::newRow("a smaller number") << u"MAXBUFSIZE"_s << u"2048"_s << u"32768"_s;
        // A leading blank is enough to count as different, so the comparison is of the exact text.
        QTest::newRow("blanks count") << u"MINBUFSIZE"_s << u" 64"_s << u"64"_s;
    }
    void settingsThatDifferAreRewritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // An unrelated value in the same key is written first, to show tuning leaves it alone.
        writeRegistryString(initKey, u"OTHER"_s, u"kept"_s);
        if (!before.isNull())
            writeRegistryString(initKey, name, before);
        m_prep->tuneEngineSettings();
        QCOMPARE(RegReadString(initKey, name), after);
        // The other wanted values are written too, even though these rows never created them.
        QCOMPARE(RegReadString(initKey, u"SHAREDMEMSIZE"_s), u"16384"_s);
        QCOMPARE(RegReadString(initKey, u"MAXFILEHANDLES"_s), u"128"_s);
        QCOMPARE(RegReadString(initKey, u"OTHER"_s), u"kept"_s);
        QVERIFY(m_report.isEmpty());
    }

    void rightSettingsAreNotWrittenAgain()
    {
        const QList<QPair<QString, QString>> wanted{{u"MAXBUFSIZE"_s, u"32768"_s},
                                                    {u"MAXFILEHANDLES"_s, u"128"_s},
                                                    {u"MEMSIZE"_s, u"128"_s},
                                                    {u"MINBUFSIZE"_s, u"64"_s},
                                                    {u"SHAREDMEMLOCATION"_s, u"0x5BDE"_s},
                                                    {u"SHAREDMEMSIZE"_s, u"16384"_s}};
        // All six values are written with the exact text that tuning wants.
        for (const auto& [name, text] : wanted)
            writeRegistryString(initKey, name, text);
        const ino_t before = inodeOf(hiveFile());
        m_prep->tuneEngineSettings();
        // The inode is unchanged, so nothing was written, because any write would replace the
        // file.
        QCOMPARE(inodeOf(hiveFile()), before); // every change replaces the hive file
    }

    void noTuningWithoutTheKeyOrWithoutWriteAccess_data()
    {
        QTest::addColumn<bool>("keyThere");
        QTest::addColumn<bool>("readOnlyHive");
        QTest::newRow("no engine settings key") << false << false;
        QTest::newRow("a hive this user may not write") << true << true;
    }
    void noTuningWithoutTheKeyOrWithoutWriteAccess()
    {
        QFETCH(bool, keyThere);
        QFETCH(bool, readOnlyHive);
        // A value under another key makes sure the hive file exists, so there is something to
        // compare before and after.
        writeRegistryString(u"Other"_s, u"x"_s, u"y"_s);
        if (keyThere)
            writeRegistryString(initKey, u"MEMSIZE"_s, u"16"_s);
        if (readOnlyHive)
            QFile::setPermissions(hiveFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        const QByteArray before = [&] {
            QFile f(hiveFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // RegKeyExists is false in both rows: with no key, and with a key in a hive this user may
        // not write. In the second row RegReadString still reads the value.
        QVERIFY(!RegKeyExists(initKey));
        m_prep->tuneEngineSettings();
        QFile after(hiveFile());
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The hive file must match byte for byte, so tuning wrote nothing.
        QCOMPARE(after.readAll(), before);
        if (keyThere)
            QCOMPARE(RegReadString(initKey, u"MEMSIZE"_s), u"16"_s); // still readable
        QVERIFY(m_report.isEmpty());
    }

    // The set-up program: installs the engine beside itself, so the next check finds it.
    void theSetupProgramInstallsTheEngineAndAServer()
    {
        // The engine folder is derived from the program folder. installEngine returns
        // folder/engine.cfg and records that path in the registry, where
        // configurationFileFromRegistry finds the same path.
        const QString folder = enginesetup::engineFolder(m_site->programFolder());
        const QString config = enginesetup::installEngine(folder);
        QCOMPARE(config, folder + u"/engine.cfg"_s);
        QCOMPARE(engine::configurationFileFromRegistry(), config);
        QVERIFY(RegKeyExists(initKey));
        // A fresh installation has no server until createServer adds one to the same file.
        QVERIFY(!enginesetup::hasServer(config));
        enginesetup::createServer(config, u"SQLHOST"_s, u"sa-pw-1"_s);
        QVERIFY(enginesetup::hasServer(config));
        int32_t tag = 1;
        // The press that follows finds the engine, reports version 1280 and asks nothing.
        QVERIFY(m_prep->checkEngine(tag));
        QCOMPARE(m_report, QStringList{u"BDE Versiyon: 1280"_s});
        // A second run keeps what is there.
        const QByteArray content = [&] {
            QFile f(config);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The second install returns the same path and leaves the file's bytes as they were.
        QCOMPARE(enginesetup::installEngine(folder), config);
        QFile again(config);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), content);
    }

    void theSetupProgramLeavesADamagedEngineAlone()
    {
        installEngine("[Engine]\ngarbage\n");
        // A damaged configuration makes installEngine throw rather than overwrite the file.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, enginesetup::installEngine(enginesetup::engineFolder(m_site->programFolder())));
        QCOMPARE(m_site->readProgramFile(u"engine.cfg"_s), QByteArray("[Engine]\ngarbage\n"));
        // The file keeps its bytes and the engine folder is never created, so the failure happens
        // before anything is written.
        QVERIFY(!QFileInfo::exists(enginesetup::engineFolder(m_site->programFolder())));
    }
};

QTEST_GUILESS_MAIN(TestSetupEngine)
#include "tst_setup_engine.moc"
