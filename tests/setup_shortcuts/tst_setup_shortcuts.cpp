/*
 * Exercises the TFFirmaDB form's shortcut and updater steps, and the shortcut helpers, against a
 * throwaway TestSite. init points HOME and XDG_DATA_HOME into the site and creates the desktop and
 * programs folders. It writes their paths as shell-folder registry values and swaps the shell's
 * open for a hook that only records "file|parameters". cleanup fails the test if a dialog was
 * shown or left unanswered, then undoes that setup in reverse. Form tests click buttons and
 * compare .desktop listings, link contents, memo lines, recorded starts and the page index; the
 * other tests call CreateShortcut, startMenuSubFolder and GetProgramsFolder directly.
 */
#include "Kurdb.h"
#include "Shortcuts.h"
#include "TestSite.h"
#include "genel.h"

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shelllink.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The link files of a folder, by name.
QStringList linksIn(const QString& folder)
{
    // Only regular files ending in .desktop are listed, sorted by name, so the result can be
    // compared with the name-ordered lists of the data rows.
    return QDir(folder).entryList({u"*.desktop"_s}, QDir::Files, QDir::Name);
}

QString readText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty string, so the later contains() checks fail and
    // print an empty entry.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets an environment variable for the fixture's life.
class ScopedEnvironment
{
public:
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can tell an empty value from an absent one.
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        // A variable that was absent is removed again instead of being left set to an empty value.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is forbidden so that exactly one object restores the variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the fixture passes string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestSetupShortcuts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSite> m_site;
    // Held as pointers so init can install them per test and cleanup can restore the variables
    // before the site folder goes away.
    std::unique_ptr<ScopedEnvironment> m_home;
    std::unique_ptr<ScopedEnvironment> m_dataHome;
    // Each start() call replaces this, destroying any form built earlier in the same test.
    std::unique_ptr<TFFirmaDB> m_form;
    QStringList m_started; // "file|parameters" of every start asked for

    // Both folders live under the site, and init writes them into the registry as the Desktop and
    // Programs shell folders.
    QString desktop() const { return m_site->path(u"home/Masaüstü"_s); }
    QString programs() const { return m_site->path(u"home/menu/Programlar"_s); }

    // Stores folder as a string value under the current user's
    // Software\Microsoft\Windows\CurrentVersion key plus key; the tests rely on the shortcut code
    // following these values.
    void writeShellFolder(const std::string& key, const std::string& name, const QString& folder)
    {
        platform::Registry registry(platform::Hive::CurrentUser);
        QVERIFY(registry.openKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\" + key, true));
        registry.writeString(name, folder.toStdString());
    }
    // The edition row is selected before the form is constructed, and the terminal choice is set
    // before switching to page index 1, the page whose Button1 the tests press; the reference
    // stays valid until the next start() or cleanup.
    TFFirmaDB& start(int row, int place)
    {
        SelectEdition(row);
        m_form = std::make_unique<TFFirmaDB>();
        m_form->show();
        m_form->setCbTerminalItemIndex(place);
        m_form->cxPage->setCurrentIndex(1);
        return *m_form;
    }
    int memoLines(const QString& line) const
    {
        // Counts whole memo lines equal to line, so a message written once per press gives 2 after
        // two presses.
        return int(m_form->Memo1->toPlainText().split(u'\n').count(line));
    }

private slots:
    void initTestCase() { qunsetenv("DISPLAY"); }
    void init()
    {
        // Resets the global edition record so that a row selected by an earlier test does not
        // carry over.
        edition() = EditionRecord();
        m_site = std::make_unique<TestSite>();
        // No link may reach the real home folder, whatever the registry says.
        m_home = std::make_unique<ScopedEnvironment>("HOME", m_site->path(u"home"_s));
        m_dataHome = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", m_site->path(u"home/data"_s));
        // These are the folders the registry values below point at, so they must exist before any
        // link is made.
        QVERIFY(QDir().mkpath(desktop()));
        QVERIFY(QDir().mkpath(programs()));
        writeShellFolder("Explorer\\Shell Folders", "Desktop", desktop());
        writeShellFolder("Explorer\\Shell Folders", "Programs", programs());
        m_started.clear();
        // Every start the code asks for is recorded instead of run, and reported as successful so
        // the code goes on as it would after a real start.
        platform::setShellOpenForTesting([this](const std::string& file, const std::string& parameters) {
            m_started << QString::fromStdString(file + "|" + parameters);
            return true;
        });
    }
    void cleanup()
    {
        // Runs before teardown so that a question or message left by the form fails the test, with
        // the shown texts printed.
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        QVERIFY2(m_site->dialogs().shown().isEmpty(), qPrintable(m_site->dialogs().shownTexts().join(u'\n')));
        // Teardown runs in reverse of init: the form first, then the shell hook, then the
        // environment, and last the site folder.
        m_form.reset();
        platform::setShellOpenForTesting({});
        m_dataHome.reset();
        m_home.reset();
        m_site.reset();
    }

    void nextOnTheUpdatePage_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("shortcuts");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<QStringList>("desktopLinks");
        QTest::addColumn<QString>("menuFolder");
        QTest::addColumn<QStringList>("menuLinks");
        QTest::addColumn<QStringList>("started");
        // Listed in name order to match linksIn.
        const QStringList desktopBoth{u"Karvexa Satış.desktop"_s, u"Karvexa Servis.desktop"_s};
        const QStringList menuFour{u"Bakım Destek.desktop"_s, u"Liste Raporlar.desktop"_s, u"Satış.desktop"_s,
                                   u"Servis.desktop"_s};
        const QString velka = u"Zorvalin/Karvexa Velka"_s;
        // Place 1 passes 1 to the updater and place 0 passes nothing; the first four columns pick
        // the edition row, the place and the two ticks.
        QTest::newRow("terminal: links, then the updater with 1")
            << 3 << 1 << true << true << desktopBoth << velka << menuFour << QStringList{u"GUNCELVELKA|1"_s};
        QTest::newRow("main computer: the same links, the updater without arguments")
            << 3 << 0 << true << true << desktopBoth << velka << menuFour << QStringList{u"GUNCELVELKA|"_s};
        QTest::newRow("shortcuts not ticked: no link, the updater all the same")
            << 3 << 1 << false << true << QStringList() << QString() << QStringList()
            << QStringList{u"GUNCELVELKA|1"_s};
        QTest::newRow("updates not ticked: links only")
            << 3 << 0 << true << false << desktopBoth << velka << menuFour << QStringList();
        // Row 18 has a single module, so it gives one desktop link and one menu link, in another
        // folder and with another updater.
        QTest::newRow("row 18: module 3 alone, in Tovra")
            << 18 << 1 << true << true << QStringList{u"Karvexa Satış.desktop"_s} << u"Zorvalin/Tovra"_s
            << QStringList{u"Satış.desktop"_s} << QStringList{u"GUNCELTOVRA|1"_s};
    }
    void nextOnTheUpdatePage()
    {
        QFETCH(int, row);
        QFETCH(int, place);
        QFETCH(bool, shortcuts);
        QFETCH(bool, updates);
        QFETCH(QStringList, desktopLinks);
        QFETCH(QString, menuFolder);
        QFETCH(QStringList, menuLinks);
        QFETCH(QStringList, started);
        // The ticks are set after start(), which has already shown the form on the page Button1
        // belongs to.
        TFFirmaDB& form = start(row, place);
        form.cbKisayol->setChecked(shortcuts);
        form.cbGuncel->setChecked(updates);
        form.Button1->click();

        QCOMPARE(linksIn(desktop()), desktopLinks);
        // Programs holds exactly one sub folder, the brand root, when menu links are expected, and
        // none otherwise, so no menu folder is made when shortcuts are off.
        QCOMPARE(QDir(programs()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 menuFolder.isEmpty() ? QStringList() : QStringList{u"Zorvalin"_s});
        if (!menuFolder.isEmpty())
            QCOMPARE(linksIn(programs() + u'/' + menuFolder), menuLinks);
        QCOMPARE(memoLines(u"Kısayollar oluşturuldu."_s), shortcuts ? 1 : 0);
        QCOMPARE(m_started, started);
        // In every row Button1 moves the form on to page 2.
        QCOMPARE(form.cxPage->currentIndex(), 2);
        if (shortcuts) {
            // A link starts its module's program from the program folder, which is also its working folder.
            const QString entry = readText(desktop() + u"/Karvexa Satış.desktop"_s);
            // The checked link is built for the program named ModuleNames[3] plus .exe in the
            // site's program folder: Exec quotes the path, Path ends in a slash and Name drops the
            // .desktop suffix.
            const QString target = m_site->programFile(edition().ModuleNames[3] + u".exe"_s);
            QVERIFY2(entry.contains(u"\nExec=\""_s + target + u"\"\n"_s), qPrintable(entry));
            QVERIFY2(entry.contains(u"\nPath="_s + m_site->programFolder() + u"/\n"_s), qPrintable(entry));
            QVERIFY2(entry.contains(u"\nName=Karvexa Satış\n"_s), qPrintable(entry));
        }
    }

    // Back to the page by its tab and "İleri" again: the links are made again and the updater starts again.
    void nextPressedTwice()
    {
        TFFirmaDB& form = start(3, 1);
        form.Button1->click();
        form.cxPage->setCurrentIndex(1);
        form.Button1->click();
        // Two presses give two identical starts, and the links are overwritten rather than
        // duplicated, so two remain on the desktop.
        QCOMPARE(m_started, (QStringList{u"GUNCELVELKA|1"_s, u"GUNCELVELKA|1"_s}));
        QCOMPARE(memoLines(u"Kısayollar oluşturuldu."_s), 2);
        QCOMPARE(linksIn(desktop()).size(), 2);
        QCOMPARE(form.cxPage->currentIndex(), 2);
    }

    // A start-menu folder that cannot be made is passed over: no start-menu links, the rest goes on.
    void aStartMenuFolderThatCannotBeMade()
    {
        // A plain file stands where the Programs folder should be, so no sub folder can be created
        // under it; the desktop links, the memo line and the updater must still follow.
        m_site->writeProgramFile(u"blocker"_s, "a file where a folder should be");
        writeShellFolder("Explorer\\Shell Folders", "Programs", m_site->programFile(u"blocker"_s));
        TFFirmaDB& form = start(3, 1);
        form.Button1->click();
        QCOMPARE(linksIn(desktop()).size(), 2);
        QCOMPARE(memoLines(u"Kısayollar oluşturuldu."_s), 1);
        QCOMPARE(m_started, QStringList{u"GUNCELVELKA|1"_s});
        QCOMPARE(form.cxPage->currentIndex(), 2);
    }

    void sonStartsTheCompanyModuleWhenAsked_data()
    {
        QTest::addColumn<bool>("newCompany");
        QTest::addColumn<QStringList>("started");
        QTest::newRow("Yeni Firma Aç ticked") << true << QStringList{u"FIRMJEVVJ|"_s};
        QTest::newRow("not ticked") << false << QStringList();
    }
    void sonStartsTheCompanyModuleWhenAsked()
    {
        QFETCH(bool, newCompany);
        QFETCH(QStringList, started);
        // Page 2 holds cbFirmaAc and BitBtn2.
        TFFirmaDB& form = start(3, 0);
        form.cxPage->setCurrentIndex(2);
        form.cbFirmaAc->setChecked(newCompany);
        // BitBtn2 starts the company program with empty parameters only when cbFirmaAc is ticked,
        // and hides the form either way.
        form.BitBtn2->click();
        QCOMPARE(m_started, started);
        QVERIFY(!form.isVisible());
    }

    void theProductFolderLowersOnlyAToZ_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("folder");
        // The folder keeps the brand's first character as stored, lowers only A to Z after it and
        // cuts the brand to 31 characters: the 36-letter row keeps A plus 30 lowered letters, and
        // the Turkish row keeps Ö, Ğ and İ unchanged.
        QTest::newRow("this build") << u"VELKA"_s << u"Zorvalin/Karvexa Velka/"_s;
        QTest::newRow("Turkish capitals after the first stay")
            << u"ÖĞ KRESNAVİ"_s << u"Zorvalin/Karvexa ÖĞ kresnavİ/"_s;
        QTest::newRow("an underscore stays") << u"NIRVAK_MOTOR"_s << u"Zorvalin/Karvexa Nirvak_motor/"_s;
        QTest::newRow("the first character as stored") << u"vEMPA"_s << u"Zorvalin/Karvexa vempa/"_s;
        QTest::newRow("31 characters at most") << u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ"_s
                                               << u"Zorvalin/Karvexa Abcdefghijklmnopqrstuvwxyzabcde/"_s;
    }
    void theProductFolderLowersOnlyAToZ()
    {
        QFETCH(QString, brand);
        QFETCH(QString, folder);
        // Only the index and the brand are set; the rest of the record keeps its defaults.
        EditionRecord record;
        record.EditionIndex = 3;
        record.EditionBrand = brand;
        QCOMPARE(startMenuSubFolder(record), folder);
    }

    void createShortcutFindsTheFolderOfItsKind_data()
    {
        // kind is passed as the shortcut kind byte: 0 desktop, 1 quick launch, 2 send-to, 3 start
        // menu, 4 the sub folder itself, and 5 matches none.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("subFolder");
        QTest::addColumn<QString>("link"); // relative to the test's root; empty: none written
        QTest::newRow("0 desktop") << 0 << QString() << u"home/Masaüstü/Bağlantı.desktop"_s;
        QTest::newRow("0 desktop, in a sub folder")
            << 0 << u"Alt"_s << u"home/Masaüstü/Alt/Bağlantı.desktop"_s;
        QTest::newRow("1 quick launch") << 1 << QString() << u"ql/Bağlantı.desktop"_s;
        // This test never writes a send-to value, so kind 2 finds no folder and writes nothing.
        QTest::newRow("2 send-to, not in the registry") << 2 << QString() << QString();
        QTest::newRow("3 start menu") << 3 << QString() << u"home/menu/Bağlantı.desktop"_s;
        // The test function replaces <root> with the site path; kind 4 needs an existing sub
        // folder.
        QTest::newRow("4 the sub folder itself")
            << 4 << u"<root>/elsewhere"_s << u"elsewhere/Bağlantı.desktop"_s;
        QTest::newRow("4 without a sub folder") << 4 << QString() << QString();
        QTest::newRow("4 a folder that does not exist") << 4 << u"<root>/missing"_s << QString();
        QTest::newRow("5 is no kind") << 5 << QString() << QString();
    }
    void createShortcutFindsTheFolderOfItsKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, subFolder);
        QFETCH(QString, link);
        QVERIFY(QDir().mkpath(m_site->path(u"ql"_s)));
        QVERIFY(QDir().mkpath(m_site->path(u"elsewhere"_s)));
        QVERIFY(QDir().mkpath(desktop() + u"/Alt"_s));
        // Quick launch is read from GrpConv\MapGroups and the start menu from Explorer\Shell
        // Folders, alongside the desktop and programs values written by init.
        writeShellFolder("GrpConv\\MapGroups", "Quick Launch", m_site->path(u"ql"_s));
        writeShellFolder("Explorer\\Shell Folders", "Start Menu", m_site->path(u"home/menu"_s));
        subFolder.replace(u"<root>"_s, m_site->path(QString()));
        // The sentinel shows whether CreateShortcut wrote the out parameter at all; it must stay
        // untouched when no link is made.
        QString out = u"unchanged"_s;
        CreateShortcut(u"/opt/site/MORDELAN.exe"_s, uint8_t(kind), subFolder, QString(), QString(),
                       u"Bağlantı"_s, out);
        if (link.isEmpty()) {
            QCOMPARE(out, u"unchanged"_s);
            return;
        }
        // Absolute paths are compared because out may be spelled differently from the site's path.
        QCOMPARE(QFileInfo(out).absoluteFilePath(), QFileInfo(m_site->path(link)).absoluteFilePath());
        const QString entry = readText(out);
        // Without a given working folder, the link's Path is the target's folder with its trailing
        // slash, and the file is made executable.
        QVERIFY2(entry.contains(u"\nPath=/opt/site/\n"_s), qPrintable(entry));
        QVERIFY(QFileInfo(out).isExecutable());
    }

    void createShortcutKeepsAGivenWorkingFolderAndArguments()
    {
        QString out;
        // A given working folder is written as is, with no slash added, and the arguments are
        // split shell-style and each quoted: -a "two words" becomes "-a" "two words".
        CreateShortcut(u"/opt/site/MORDELAN.exe"_s, 0, QString(), u"/srv/data"_s, u"-a \"two words\""_s,
                       u"Satış"_s, out);
        const QString entry = readText(out);
        QVERIFY2(entry.contains(u"\nExec=\"/opt/site/MORDELAN.exe\" \"-a\" \"two words\"\n"_s),
                 qPrintable(entry));
        QVERIFY2(entry.contains(u"\nPath=/srv/data\n"_s), qPrintable(entry));
    }

    void theDesktopsValidatorAcceptsTheLinks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("arguments");
        QTest::newRow("plain") << u"/opt/site/"_s << QString();
        QTest::newRow("blanks and Turkish letters") << u"/opt/Kurulum Yeri ğüşİ/"_s << u"1"_s;
        // Dollar, backquote, backslash, percent and quote in the folder and the arguments check
        // that the Exec line is escaped well enough for the validator.
        QTest::newRow("shell and field characters") << u"/opt/a$b`c\\d%e\"f/"_s << u"%f $HOME"_s;
    }
    void theDesktopsValidatorAcceptsTheLinks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, arguments);
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        // Fails rather than skips when the validator is missing.
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (package desktop-file-utils) is not installed");
        QString out;
        CreateShortcut(folder + u"MORDELAN.exe"_s, 0, QString(), QString(), arguments, u"Karvexa Satış"_s,
                       out);
        QVERIFY(!out.isEmpty());
        QProcess process;
        process.start(validator, {out});
        // Waits up to 30 seconds; the exit code must be 0 and the combined stdout and stderr must
        // not mention error, otherwise they are printed with the link text.
        QVERIFY(process.waitForFinished(30000));
        const QString said =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0 && !said.contains(u"error"_s), qPrintable(said + readText(out)));
    }

    // With nothing in the hive the links land in the user's own desktop and applications folders.
    void theUsersOwnFoldersWhenTheHiveHasNone()
    {
        // Deleting the current-user hive file leaves no shell-folder values, so the programs
        // folder falls back to XDG_DATA_HOME/applications under the site.
        QFile::remove(QString::fromStdString(platform::Registry::hiveFile(platform::Hive::CurrentUser)));
        QCOMPARE(GetProgramsFolder(), m_site->path(u"home/data/applications"_s));
        // The desktop link then goes to HOME/Desktop, which has to exist first.
        QVERIFY(QDir().mkpath(m_site->path(u"home/Desktop"_s)));
        QString out;
        CreateShortcut(u"/opt/site/MORDELAN.exe"_s, 0, QString(), QString(), QString(), u"Satış"_s, out);
        QCOMPARE(out, m_site->path(u"home/Desktop/Satış.desktop"_s));
    }
};

QTEST_MAIN(TestSetupShortcuts)
#include "tst_setup_shortcuts.moc"
