#include "platform/cmdline.h"
#include "platform/process.h"
#include "platform/processerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include <sys/wait.h>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name))
    {
        m_oldValue = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_hadValue)
            qputenv(m_name, m_oldValue);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_hadValue;
    QByteArray m_oldValue;
};

std::string str(const QString& s)
{
    return s.toStdString();
}

void writeFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    file.write(content);
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

int openDescriptorCount()
{
    return static_cast<int>(
        QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

bool noChildLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A message caught from a call expected to throw ProcessError; nothing when it did not throw.
template <typename F> std::optional<std::string> processErrorOf(F&& call)
{
    try {
        call();
    } catch (const platform::ProcessError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

} // namespace

class TestPlatformProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void splitWindowsCommandLine_data();
    void splitWindowsCommandLine();
    void findProgramLikeWindows_data();
    void findProgramLikeWindows();

    void runAndWaitReturnsOneWhenTheProgramCannotStart_data();
    void runAndWaitReturnsOneWhenTheProgramCannotStart();
    void runAndWaitWaitsAndIgnoresTheExitCode();
    void runAndWaitPassesQuotedArgumentsWhole();
    void runAndWaitRefusesOverlongLines();
    void runAndWaitShowsAVisibleChildInATerminal();

    void shellOpenStartsABareNameFromTheProgramFolder_data();
    void shellOpenStartsABareNameFromTheProgramFolder();

    void redirectedOutputLandsInTheFile();
    void redirectedEmptiesAStaleFile();
    void redirectedFailureTexts();
    void redirectedRefusesOverlongInputs();

private:
    QString helperIn(const QString& folder, const QString& name);

    std::optional<QTemporaryDir> m_dir;
    QString m_programFolder;
};

// The shell's "open" of a module by the bare name the wizard knows: found in the program folder whatever the
// case of its file, with or without ".exe", not waited for; a name that is not there starts nothing.
void TestPlatformProcess::shellOpenStartsABareNameFromTheProgramFolder_data()
{
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("starts");
    QTest::newRow("the program file without extension, other case")
        << u"GuncelVelka"_s << u"GUNCELVELKA"_s << true;
    QTest::newRow("the program file with .exe") << u"FIRMJEVVJ.exe"_s << u"firmjevvj"_s << true;
    QTest::newRow("no such module") << u"GuncelVelka"_s << u"KURTOVRA"_s << false;
}

void TestPlatformProcess::shellOpenStartsABareNameFromTheProgramFolder()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QString, asked);
    QFETCH(bool, starts);
    QVERIFY(!helperIn(m_programFolder, fileOnDisk).isEmpty());
    const QString output = m_dir->filePath(u"argv.txt"_s);
    const std::string parameters = "argv \"" + output.toStdString() + "\" 1";
    QCOMPARE(platform::shellOpen(asked.toStdString(), parameters, m_programFolder.toStdString()), starts);
    if (!starts)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(output).size() > 0, 10000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1\n"));
}

void TestPlatformProcess::initTestCase()
{
    // A visible child must not open a real terminal on the developer's screen.
    qunsetenv("DISPLAY");
}

void TestPlatformProcess::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_programFolder = m_dir->filePath(u"program folder"_s);
    QVERIFY(QDir().mkpath(m_programFolder));
}

QString TestPlatformProcess::helperIn(const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(VELKA_PROCESS_HELPER), path))
        return {};
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void TestPlatformProcess::splitWindowsCommandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("blanks and tabs separate, runs of them count once")
        << u"prog  a\tb \t c"_s << QStringList{u"prog"_s, u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("leading and trailing blanks give no words")
        << u"  prog a  "_s << QStringList{u"prog"_s, u"a"_s};
    QTest::newRow("an empty line has no words") << u""_s << QStringList{};
    QTest::newRow("quotes group blanks into one word")
        << uR"(prog "a b" c)"_s << QStringList{u"prog"_s, u"a b"_s, u"c"_s};
    QTest::newRow("empty quotes are an empty word")
        << uR"(unrar.exe t -y "/tmp/a.tmp" "")"_s
        << QStringList{u"unrar.exe"_s, u"t"_s, u"-y"_s, u"/tmp/a.tmp"_s, u""_s};
    QTest::newRow("quotes in the middle of a word join its parts")
        << uR"(prog a"b c"d)"_s << QStringList{u"prog"_s, u"ab cd"_s};
    QTest::newRow("an unclosed quote runs to the end")
        << uR"(prog "a b)"_s << QStringList{u"prog"_s, u"a b"_s};
    QTest::newRow("backslashes not before a quote are literal")
        << uR"(prog a\\b\c)"_s << QStringList{u"prog"_s, uR"(a\\b\c)"_s};
    QTest::newRow("2n backslashes and a quote give n backslashes and toggle")
        << uR"(prog "a\\" b)"_s << QStringList{u"prog"_s, uR"(a\)"_s, u"b"_s};
    QTest::newRow("2n+1 backslashes and a quote give n backslashes and a literal quote")
        << uR"(prog a\\\"b \"c)"_s << QStringList{u"prog"_s, uR"(a\"b)"_s, uR"("c)"_s};
    QTest::newRow("a doubled quote inside quotes is a literal quote")
        << uR"(prog "a""b c")"_s << QStringList{u"prog"_s, uR"(a"b c)"_s};
    QTest::newRow("a quoted program runs to the next quote, backslashes literal")
        << uR"("C:\Program Files\x\" arg)"_s << QStringList{uR"(C:\Program Files\x\)"_s, u"arg"_s};
    QTest::newRow("an unquoted program runs to the next blank, quotes literal")
        << uR"(pro"g a)"_s << QStringList{uR"(pro"g)"_s, u"a"_s};
    QTest::newRow("the downloader's line keeps the address and the quoted target")
        << uR"(wget.exe http://h/a?b=1&c -O "/tmp/x y/m.tmp" -t20 -T10 -N -Y on)"_s
        << QStringList{u"wget.exe"_s, u"http://h/a?b=1&c"_s,
                       u"-O"_s,       u"/tmp/x y/m.tmp"_s,
                       u"-t20"_s,     u"-T10"_s,
                       u"-N"_s,       u"-Y"_s,
                       u"on"_s};
}

void TestPlatformProcess::splitWindowsCommandLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QStringList got;
    for (const std::string& word : platform::splitWindowsCommandLine(str(line)))
        got << QString::fromStdString(word);
    QCOMPARE(got, words);
}

void TestPlatformProcess::findProgramLikeWindows_data()
{
    // Names of files in the fixture, relative to the temporary folder; "" means not found and
    // "PATH/sh" a program named sh in one of the system's PATH folders.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the program folder is searched without regard to case")
        << u"wget.exe"_s << u"program folder/WGET.EXE"_s;
    QTest::newRow("a name without extension gets .exe") << u"wget"_s << u"program folder/WGET.EXE"_s;
    QTest::newRow("an exact name is found as it is") << u"unrar.exe"_s << u"program folder/unrar.exe"_s;
    QTest::newRow(".exe is tried before the bare name") << u"both"_s << u"program folder/both.exe"_s;
    QTest::newRow("the bare name when there is no .exe") << u"Tool"_s << u"program folder/tool"_s;
    QTest::newRow("the program folder comes before the current folder")
        << u"dup.exe"_s << u"program folder/dup.exe"_s;
    QTest::newRow("the current folder comes before PATH") << u"HERE"_s << u"current/here.exe"_s;
    QTest::newRow("the program folder comes before PATH") << u"sh"_s << u"program folder/sh"_s;
    QTest::newRow("PATH is searched last, a bare name found there") << u"cat"_s << u"PATH/cat"_s;
    QTest::newRow("a missing program is not found") << u"no-such-program-anywhere"_s << u""_s;
    QTest::newRow("a name with a folder is a path relative to the current folder")
        << u"sub/Prog"_s << u"current/sub/prog.exe"_s;
    QTest::newRow("a name with a folder is not looked for in the program folder") << u"./wget.exe"_s << u""_s;
    QTest::newRow("a folder is not a program") << u"sub"_s << u""_s;
}

void TestPlatformProcess::findProgramLikeWindows()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const QString root = m_dir->path();
    QVERIFY(QDir().mkpath(root + u"/current/sub"_s));
    for (const QString& file :
         {u"program folder/WGET.EXE"_s, u"program folder/unrar.exe"_s, u"program folder/both"_s,
          u"program folder/both.exe"_s, u"program folder/tool"_s, u"program folder/dup.exe"_s,
          u"program folder/sh"_s, u"current/dup.exe"_s, u"current/here.exe"_s, u"current/sub/prog.exe"_s})
        writeFile(root + u'/' + file, "#!/bin/sh\n", true);

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root + u"/current"_s));
    const std::optional<std::string> found =
        platform::findProgramLikeWindows(str(name), str(m_programFolder));
    QDir::setCurrent(previous);

    if (expected.isEmpty()) {
        QVERIFY2(!found, found ? found->c_str() : "");
    } else if (expected.startsWith(u"PATH/"_s)) {
        QVERIFY(found);
        const QString path = QString::fromStdString(*found);
        QVERIFY2(path.endsWith(expected.mid(4)) && !path.startsWith(root), qPrintable(path));
    } else {
        QVERIFY(found);
        QCOMPARE(QDir::cleanPath(QString::fromStdString(*found)), QDir::cleanPath(root + u'/' + expected));
    }
}

void TestPlatformProcess::runAndWaitReturnsOneWhenTheProgramCannotStart_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("a program that does not exist") << u"no-such-program-anywhere.exe arg"_s;
    QTest::newRow("a file that is not executable") << u"noexec.exe"_s;
    QTest::newRow("a file the system cannot execute") << u"garbage.exe"_s;
    QTest::newRow("an empty command line") << u"   "_s;
}

void TestPlatformProcess::runAndWaitReturnsOneWhenTheProgramCannotStart()
{
    QFETCH(QString, commandLine);
    writeFile(m_programFolder + u"/noexec.exe"_s, "#!/bin/sh\n", false);
    writeFile(m_programFolder + u"/garbage.exe"_s, QByteArray(64, '\x01'), true);

    QElapsedTimer timer;
    timer.start();
    for (const int showState : {platform::showStateShow, platform::showStateHide})
        QCOMPARE(platform::runAndWait(str(commandLine), showState, str(m_programFolder)), 1);
    QVERIFY2(timer.elapsed() < 2000, "a program that cannot start is reported at once");
    QVERIFY2(noChildLeft(), "the failed child is reaped");
}

void TestPlatformProcess::runAndWaitWaitsAndIgnoresTheExitCode()
{
    QVERIFY(!helperIn(m_programFolder, u"HELPER.EXE"_s).isEmpty());
    const std::string folder = str(m_programFolder);

    QCOMPARE(platform::runAndWait("helper exit 3", platform::showStateShow, folder), 0);
    QCOMPARE(platform::runAndWait("helper.exe exit 0", platform::showStateShow, folder), 0);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(platform::runAndWait("helper sleep 300", platform::showStateShow, folder), 0);
    QVERIFY2(timer.elapsed() >= 300, "runAndWait returns only after the child has ended");
    QVERIFY2(noChildLeft(), "the child is reaped");
}

void TestPlatformProcess::runAndWaitPassesQuotedArgumentsWhole()
{
    const QString blankFolder = m_dir->filePath(u"a folder with blanks"_s);
    QVERIFY(QDir().mkpath(blankFolder));
    const QString helper = helperIn(blankFolder, u"helper"_s);
    QVERIFY(!helper.isEmpty());
    const QString argsFile = blankFolder + u"/args list.txt"_s;

    const QString line = u"\""_s + helper + u"\" argv \""_s + argsFile + uR"(" "a b" plain "q\"uote" "")"_s;
    QCOMPARE(platform::runAndWait(str(line), platform::showStateShow, str(m_programFolder)), 0);
    QCOMPARE(readFile(argsFile), QByteArray("a b\nplain\nq\"uote\n\n"));
}

void TestPlatformProcess::runAndWaitRefusesOverlongLines()
{
    const std::string folder = str(m_programFolder);
    // 512 characters are within the limit: the missing program decides the result.
    const std::string atLimit = "missing-program " + std::string(512 - 16, 'x');
    QCOMPARE(atLimit.size(), std::size_t(512));
    int result = -1;
    QVERIFY(
        !processErrorOf([&] { result = platform::runAndWait(atLimit, platform::showStateShow, folder); }));
    QCOMPARE(result, 1);

    const auto refused =
        processErrorOf([&] { platform::runAndWait(atLimit + "y", platform::showStateShow, folder); });
    QVERIFY2(refused, "a 513-character line is refused, not cut");
    QVERIFY2(refused->find("512") != std::string::npos, refused->c_str());
}

void TestPlatformProcess::runAndWaitShowsAVisibleChildInATerminal()
{
    // A stand-in terminal that notes how it was called and then runs the command, as "-e" does.
    const QString bin = m_dir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString calls = m_dir->filePath(u"terminal calls.txt"_s);
    writeFile(
        bin + u"/xterm"_s,
        "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$TERMINAL_CALLS\"\nwhile [ $# -gt 0 ] && [ \"$1\" != -e ]; do "
        "shift; done\n[ \"$1\" = -e ] && shift && exec \"$@\"\nexit 9\n",
        true);
    QVERIFY(!helperIn(m_programFolder, u"helper.exe"_s).isEmpty());
    const QString argsFile = m_dir->filePath(u"args.txt"_s);
    const std::string line = "helper argv \"" + str(argsFile) + "\" \"one arg\"";

    ScopedEnv path("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    ScopedEnv callsFile("TERMINAL_CALLS", calls.toLocal8Bit());
    {
        ScopedEnv display("DISPLAY", ":99");
        QCOMPARE(platform::runAndWait(line, platform::showStateShow, str(m_programFolder)), 0);
        QCOMPARE(readFile(calls), "-fa\nDejaVu Sans Mono\n-fs\n10\n-e\n" +
                                      (m_programFolder + u"/helper.exe"_s).toLocal8Bit() + "\nargv\n" +
                                      argsFile.toLocal8Bit() + "\none arg\n");
        QCOMPARE(readFile(argsFile), QByteArray("one arg\n"));

        QFile::remove(calls);
        QFile::remove(argsFile);
        QCOMPARE(platform::runAndWait(line, platform::showStateHide, str(m_programFolder)), 0);
        QVERIFY2(!QFile::exists(calls), "a hidden child never gets a terminal");
        QCOMPARE(readFile(argsFile), QByteArray("one arg\n"));
    }
    QFile::remove(argsFile);
    QCOMPARE(platform::runAndWait(line, platform::showStateShow, str(m_programFolder)), 0);
    QVERIFY2(!QFile::exists(calls), "without a display the child shares the caller's output");
    QCOMPARE(readFile(argsFile), QByteArray("one arg\n"));
}

void TestPlatformProcess::redirectedOutputLandsInTheFile()
{
    QVERIFY(!helperIn(m_programFolder, u"helper.exe"_s).isEmpty());
    const QString output = m_dir->filePath(u"unrar.txt"_s);
    const int descriptorsBefore = openDescriptorCount();
    QVERIFY(platform::createDosProcessRedirected("helper print \"first line\" second", str(output), "",
                                                 str(m_programFolder)));
    QCOMPARE(readFile(output), QByteArray("first line\nsecond\n"));
    QCOMPARE(openDescriptorCount(), descriptorsBefore);
    QVERIFY2(noChildLeft(), "the child is reaped");
}

void TestPlatformProcess::redirectedEmptiesAStaleFile()
{
    QVERIFY(!helperIn(m_programFolder, u"helper.exe"_s).isEmpty());
    const QString output = m_dir->filePath(u"unrar.txt"_s);
    writeFile(output, QByteArray(10000, 'x') + "\nTamam\n", false);
    QVERIFY(platform::createDosProcessRedirected("helper exit 2", str(output), "", str(m_programFolder)));
    QCOMPARE(readFile(output), QByteArray());
}

void TestPlatformProcess::redirectedFailureTexts()
{
    QVERIFY(!helperIn(m_programFolder, u"helper.exe"_s).isEmpty());
    const std::string folder = str(m_programFolder);
    const int descriptorsBefore = openDescriptorCount();

    const std::string badOutput = str(m_dir->filePath(u"no such folder/unrar.txt"_s));
    QCOMPARE(processErrorOf(
                 [&] { platform::createDosProcessRedirected("helper exit 0", badOutput, "extra", folder); }),
             std::optional<std::string>("[function: CreateDOSProcessRedirected ]\n\n"
                                        "WinApi function CreateFile returned aninvalid handle value\n"
                                        "for the output file * " +
                                        badOutput + " *\n\nextra"));

    const std::string output = str(m_dir->filePath(u"unrar.txt"_s));
    const std::string functionFailure =
        "[function: CreateDOSProcessRedirected ]\n\nFunction failure\n\nextra";
    QCOMPARE(processErrorOf([&] {
                 platform::createDosProcessRedirected("unrar.exe t -y \"a\" \"\"", output, "extra", folder);
             }),
             std::optional<std::string>(functionFailure));
    writeFile(m_programFolder + u"/noexec.exe"_s, "#!/bin/sh\n", false);
    QCOMPARE(processErrorOf([&] { platform::createDosProcessRedirected("noexec", output, "extra", folder); }),
             std::optional<std::string>(functionFailure));

    QCOMPARE(openDescriptorCount(), descriptorsBefore);
    QVERIFY2(noChildLeft(), "the failed child is reaped");
}

void TestPlatformProcess::redirectedRefusesOverlongInputs()
{
    QVERIFY(!helperIn(m_programFolder, u"helper.exe"_s).isEmpty());
    const std::string folder = str(m_programFolder);

    // Output paths of exactly 260 and 261 characters in the temporary folder.
    const std::string base = str(m_dir->path()) + "/";
    const std::string pathAtLimit = base + std::string(260 - base.size(), 'p');
    const std::string pathTooLong = pathAtLimit + "q";
    QVERIFY(base.size() < 200);
    const std::string lineAtLimit = "helper print " + std::string(260 - 13, 'x');

    QVERIFY(
        !processErrorOf([&] { platform::createDosProcessRedirected(lineAtLimit, pathAtLimit, "", folder); }));
    QCOMPARE(readFile(QString::fromStdString(pathAtLimit)), QByteArray(260 - 13, 'x') + '\n');

    const auto longLine = processErrorOf(
        [&] { platform::createDosProcessRedirected(lineAtLimit + "x", pathAtLimit, "", folder); });
    QVERIFY2(longLine && longLine->find("260") != std::string::npos,
             "a 261-character command line is refused");
    const auto longPath =
        processErrorOf([&] { platform::createDosProcessRedirected(lineAtLimit, pathTooLong, "", folder); });
    QVERIFY2(longPath && longPath->find("260") != std::string::npos,
             "a 261-character output path is refused");
    QVERIFY2(!QFile::exists(QString::fromStdString(pathTooLong)), "nothing is created for a refused path");

    // The limits count characters: 260 of them with Turkish letters are more than 260 bytes and still fit.
    std::string turkish;
    for (int i = 0; i < 260 - 13; ++i)
        turkish += "ğ";
    QVERIFY(!processErrorOf(
        [&] { platform::createDosProcessRedirected("helper print " + turkish, pathAtLimit, "", folder); }));
    QCOMPARE(readFile(QString::fromStdString(pathAtLimit)), QByteArray::fromStdString(turkish) + '\n');
    QVERIFY(processErrorOf([&] {
        platform::createDosProcessRedirected("helper print " + turkish + "ş", pathAtLimit, "", folder);
    }));
}

QTEST_GUILESS_MAIN(TestPlatformProcess)
#include "tst_platform_process.moc"
