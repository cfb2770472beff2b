/*
 * Qt Test suite for the platform layer: program and temp folders, case-insensitive file search,
 * per-folder locks, writing carried files, Turkish error reasons, guarded restart and log-off, and
 * scheduling a script at the next logon. init gives each test a fresh QTemporaryDir. cleanup
 * clears the program-folder, temp-folder and system-action overrides, so no test leaks them into
 * the next. The helper scopes in the anonymous namespace change process-wide state (effective
 * user, environment variables, standard error) and restore it in their destructors. errorOf turns
 * a thrown platform::Error into text, so tests check errors by substring.
 */
#include "platform/carried.h"
#include "platform/error.h"
#include "platform/folderlock.h"
#include "platform/nextlogon.h"
#include "platform/programfolder.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <functional>
#include <locale.h>
#include <system_error>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs call and returns the what() text of any platform::Error it throws. An empty string means
// the call returned normally. Other exception types are not caught and reach QTest, which fails
// the test.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::Error& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// Returns an empty array when the file cannot be opened, so callers cannot tell a missing file
// from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened, was truncated and took every byte; a short write counts as
// failure.
bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Root ignores permission bits; the read-only case then runs as "nobody" for the call.
class UnprivilegedScope
{
public:
    // Only an effective root switches user, and m_changed records success so the destructor
    // switches back. If seteuid fails, the process stays root and canHonourPermissions reports
    // false.
    UnprivilegedScope()
    {
        if (::geteuid() == 0)
            m_changed = ::seteuid(65534) == 0;
    }
    // qFatal ends the whole test run rather than let later tests run under the changed user.
    ~UnprivilegedScope()
    {
        if (m_changed && ::seteuid(0) != 0)
            qFatal("cannot return to the test's own user");
    }
    // Reads the current effective id rather than m_changed, so a test that never ran as root also
    // reports true.
    bool canHonourPermissions() const { return ::geteuid() != 0; }

private:
    bool m_changed = false;
};

// Sets an environment variable for one scope.
class EnvironmentScope
{
public:
    // The old value is read before it is replaced. m_wasSet is kept because qgetenv alone cannot
    // tell an unset variable from one set to an empty value.
    EnvironmentScope(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name))
    {
        m_wasSet = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    // Puts back the saved value if the variable existed, otherwise removes it, so the environment
    // matches what it was before the scope.
    ~EnvironmentScope()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, not a copy; every caller passes a string literal, which lives for
    // the whole run.
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet = false;
};

// systemctl and loginctl in `folder` that only note their run in `marker`.
bool writeStandInSystemTools(const QString& folder, const QString& marker)
{
    // Each script appends "$0 $*" (its own path and arguments) to marker, so the marker file
    // exists only if one of them ran. Owner-only read, write and execute lets a PATH lookup run
    // them.
    for (const QString& tool : {u"systemctl"_s, u"loginctl"_s}) {
        const QString path = folder + u'/' + tool;
        // A failed write or permission change stops the loop and returns false; scripts written
        // before it stay in place.
        if (!writeFileBytes(path, "#!/bin/sh\necho \"$0 $*\" >> '" + marker.toUtf8() + "'\n") ||
            !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    return true;
}

// What the process writes to standard error during one scope, kept in a file.
class StandardErrorCapture
{
public:
    // stderr is flushed first so output buffered earlier does not land in the file. dup keeps the
    // real descriptor in m_saved, and dup2 points descriptor 2 at the file. The temporary
    // descriptor is then closed because descriptor 2 now refers to the file.
    explicit StandardErrorCapture(const QString& file) : m_file(file)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        // O_TRUNC starts each capture empty; O_CLOEXEC keeps this extra descriptor out of child
        // processes.
        const int fd = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_saved < 0 || fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            qFatal("cannot capture standard error");
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    // Restores standard error before reading, so everything written during the capture has been
    // flushed to the file. Later output goes to the real standard error again.
    QByteArray text()
    {
        restore();
        return fileBytes(m_file);
    }

private:
    // An m_saved of -1 marks a capture already ended, so text and the destructor can both call
    // restore without switching twice. The flush moves output buffered during the capture into the
    // file before descriptor 2 is switched back.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QString m_file;
    int m_saved = -1;
};

// The arguments of a desktop entry's Exec value, decoded as the session's autostart does: the string
// escapes of the entry format first, then the quoting of the Exec key, then %% as a literal %.
QStringList execArguments(const QString& value)
{
    // First pass: a backslash takes the next character, and s, n, t, r become space, newline, tab
    // and carriage return. Any other escaped character stands for itself, so a doubled backslash
    // gives one backslash. A lone backslash at the end is kept as it is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u's'   ? u' '
                         : next == u'n' ? u'\n'
                         : next == u't' ? u'\t'
                         : next == u'r' ? u'\r'
                                        : next;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass splits on unquoted spaces. Inside double quotes, a backslash escapes only ", `,
    // $ and \; any other backslash is kept. started is separate from current being empty, so ""
    // yields an empty argument, while runs of spaces yield none.
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            if (c == u'\\' && i + 1 < unescaped.size() && u"\"`$\\"_s.contains(unescaped[i + 1]))
                current += unescaped[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                current += c;
        } else if (c == u' ') {
            // %% becomes % only once an argument is complete and its quotes are gone. Example: "/a
            // b/x.sh" %%d gives the two arguments /a b/x.sh and %d.
            if (started)
                arguments << current.replace(u"%%"_s, u"%"_s);
            current.clear();
            started = false;
        } else if (c == u'"') {
            inQuotes = started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // An unclosed quote raises no error; the rest of the line simply ends up in the last argument.
    if (started)
        arguments << current.replace(u"%%"_s, u"%"_s);
    return arguments;
}

// Returns the text after the first line that begins with key followed by '='. The '=' must follow
// the key directly, so "Type" never matches a "TypeX=" line. Returns an empty string when no line
// matches. Lines are not trimmed and section headers are not considered.
QString entryKey(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

// QTest calls each slot between init and cleanup; every _data slot fills the rows for the slot of
// the same name without that suffix.
class TestPlatformServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programFolderIsTheProgramsOwn();
    void findFileIgnoresCase();
    void systemTempFolder();
    void runTempFolderIsPrivateAndOwn();
    void folderLockHoldsAgainstOtherProcesses_data();
    void folderLockHoldsAgainstOtherProcesses();
    void folderLockExcludesWhateverTheLockFileIs_data();
    void folderLockExcludesWhateverTheLockFileIs();
    void carriedFileWrittenOnlyWhenMissing_data();
    void carriedFileWrittenOnlyWhenMissing();
    void carriedFileInReadOnlyFolderThrows();
    void carriedFileInMissingFolderThrows();
    void systemReasonsAreTurkish_data();
    void systemReasonsAreTurkish();
    void systemActionsRefusedWithoutHook();
    void systemActionsGoThroughHook();
    void systemActionsOnlyPrintedWhenAsked_data();
    void systemActionsOnlyPrintedWhenAsked();
    void nextLogonEntryRunsScriptOnce();
    void nextLogonRejectsUnsafeNames();

private:
    // Created anew by init and destroyed by cleanup, which removes the folder and everything the
    // test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlatformServices::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPlatformServices::cleanup()
{
    // The overrides are cleared before the folder goes, since some tests point them into it.
    platform::setProgramFolderForTesting({});
    platform::setSystemTempFolderForTesting({});
    platform::setSystemActionsForTesting({});
    m_dir.reset();
}

void TestPlatformServices::programFolderIsTheProgramsOwn()
{
    QCOMPARE(QString::fromStdString(platform::programFolder()), QCoreApplication::applicationDirPath());
    // The override is given with a trailing slash but expected back without one, so programFolder
    // must drop it; the empty override then restores applicationDirPath.
    platform::setProgramFolderForTesting(m_dir->path().toStdString() + "/");
    QCOMPARE(QString::fromStdString(platform::programFolder()), m_dir->path());
    platform::setProgramFolderForTesting({});
    QCOMPARE(QString::fromStdString(platform::programFolder()), QCoreApplication::applicationDirPath());
}

void TestPlatformServices::findFileIgnoresCase()
{
    const std::string folder = m_dir->path().toStdString();
    QVERIFY(writeFileBytes(m_dir->filePath(u"WGET.EXE"_s), "x"));
    QVERIFY(writeFileBytes(m_dir->filePath(u"unrar.exe"_s), "x"));
    // Two names differ only in letter case; the test expects the exact-case one back for
    // "unrar.exe", so an exact match must win over other spellings.
    QVERIFY(writeFileBytes(m_dir->filePath(u"Unrar.EXE"_s), "x"));

    QCOMPARE(platform::findFileNoCase(folder, "wget.exe"), std::optional<std::string>(folder + "/WGET.EXE"));
    QCOMPARE(platform::findFileNoCase(folder, "unrar.exe"),
             std::optional<std::string>(folder + "/unrar.exe"));
    // A name with no match and a folder that does not exist both give nullopt rather than an
    // error.
    QCOMPARE(platform::findFileNoCase(folder, "wget.ini"), std::nullopt);
    QCOMPARE(platform::findFileNoCase(folder + "/missing", "wget.exe"), std::nullopt);
}

void TestPlatformServices::systemTempFolder()
{
    {
        // TMPDIR ends in "//", and the result must come back without the trailing slashes.
        EnvironmentScope tmpdir("TMPDIR", m_dir->path().toUtf8() + "//");
        QCOMPARE(QString::fromStdString(platform::systemTempFolder()), m_dir->path());
    }
    {
        // An empty TMPDIR must fall back to /tmp; the testing override then takes precedence over
        // TMPDIR.
        EnvironmentScope tmpdir("TMPDIR", {});
        QCOMPARE(platform::systemTempFolder(), std::string("/tmp"));
        platform::setSystemTempFolderForTesting(m_dir->path().toStdString());
        QCOMPARE(QString::fromStdString(platform::systemTempFolder()), m_dir->path());
    }
}

void TestPlatformServices::runTempFolderIsPrivateAndOwn()
{
    // Clears the override so runTempFolder builds its folder under TMPDIR.
    platform::setSystemTempFolderForTesting(std::string());
    EnvironmentScope tmpdir("TMPDIR", m_dir->path().toUtf8());
    // What an earlier run or another user left under the old fixed name plays no part.
    QVERIFY(QDir(m_dir->path()).mkdir(u"velka-%1"_s.arg(::getuid())));
    const QString first = QString::fromStdString(platform::runTempFolder());
    QVERIFY2(first.startsWith(m_dir->filePath(u"velka-"_s)) &&
                 first != m_dir->filePath(u"velka-%1"_s.arg(::getuid())),
             qPrintable(first));
    // A second call returns the same folder rather than making a new one.
    QCOMPARE(QString::fromStdString(platform::runTempFolder()), first); // one folder for the whole run
    QFileInfo info(first);
    QVERIFY(info.isDir());
    QCOMPARE(info.ownerId(), ::geteuid());
    // Others may neither read nor write it, and the group may not read it.
    QCOMPARE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    // Opened to others (as a folder someone else prepared would be), it is no longer trusted: a fresh one.
    QVERIFY(QFile::setPermissions(first, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther));
    // After those bits are opened up, the next call must notice and create a new folder instead of
    // returning the one it holds.
    const QString second = QString::fromStdString(platform::runTempFolder());
    QVERIFY(second != first);
    QVERIFY(QFileInfo(second).isDir());
}

void TestPlatformServices::folderLockHoldsAgainstOtherProcesses_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("a second run in the same folder is refused") << true;
    QTest::newRow("a run in another folder goes ahead") << false;
}

void TestPlatformServices::folderLockHoldsAgainstOtherProcesses()
{
    QFETCH(bool, sameFolder);
    QVERIFY(QDir(m_dir->path()).mkpath(u"a"_s) && QDir(m_dir->path()).mkpath(u"b"_s));
    // tryLock returns an optional FolderLock; an empty result means the lock is already held.
    auto held = platform::FolderLock::tryLock(m_dir->filePath(u"a"_s).toStdString(), ".lock");
    QVERIFY(held);
    // Another process asks for the lock file of its folder without waiting (exit status 1: taken).
    const QString other = m_dir->filePath(sameFolder ? u"a/.lock"_s : u"b/.lock"_s);
    // flock -n exits 1 without running true when the file is locked, and 0 after taking the lock
    // and running true. The test therefore requires the lock to be visible to flock(1) on the lock
    // file.
    QCOMPARE(QProcess::execute(u"flock"_s, {u"-n"_s, other, u"true"_s}), sameFolder ? 1 : 0);
    // Within this process too, a second lock on the same folder is refused until the first goes.
    QVERIFY(!platform::FolderLock::tryLock(m_dir->filePath(u"a"_s).toStdString(), ".lock"));
    // Moving out of *held and destroying the moved-from object must not release the lock; only
    // destroying moved does.
    std::optional<platform::FolderLock> moved = std::move(*held); // the lock goes with the object
    held.reset();
    QVERIFY(!platform::FolderLock::tryLock(m_dir->filePath(u"a"_s).toStdString(), ".lock"));
    moved.reset();
    // Once the last owner is gone, the lock can be taken again.
    QVERIFY(platform::FolderLock::tryLock(m_dir->filePath(u"a"_s).toStdString(), ".lock"));
}

// The lock file turned into a folder or a link (to a file outside the folder, or to nowhere): the lock still
// excludes a second run, in this process and in another, and the link and what it points at stay untouched.
void TestPlatformServices::folderLockExcludesWhateverTheLockFileIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the lock file is a folder") << u"folder"_s;
    QTest::newRow("the lock file links to a file outside") << u"link"_s;
    QTest::newRow("the lock file links to nothing") << u"dangling"_s;
    QTest::newRow("the lock file links to a folder outside") << u"linkedFolder"_s;
}

void TestPlatformServices::folderLockExcludesWhateverTheLockFileIs()
{
    QFETCH(QString, kind);
    const QString folder = m_dir->filePath(u"site"_s);
    const QString lock = folder + u"/.lock"_s;
    const QString outside = m_dir->filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(folder));
    // Builds the lock path as a folder, a link to a folder outside, a link to a file holding
    // "kept", or a link to a path that does not exist.
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(lock));
    } else if (kind == u"linkedFolder"_s) {
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, lock));
    } else {
        if (kind == u"link"_s)
            QVERIFY(writeFileBytes(outside, "kept"));
        QVERIFY(QFile::link(outside, lock));
    }
    // Taken before locking, so the modification time can be compared afterwards.
    const QFileInfo outsideBefore(outside);

    auto held = platform::FolderLock::tryLock(folder.toStdString(), ".lock");
    QVERIFY(held);
    QVERIFY(!platform::FolderLock::tryLock(folder.toStdString(), ".lock"));
    // Here flock is pointed at the folder itself, not at .lock, and must still be refused.
    QCOMPARE(QProcess::execute(u"flock"_s, {u"-n"_s, folder, u"true"_s}), 1);

    if (kind == u"link"_s) {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        QCOMPARE(QFileInfo(outside).lastModified(), outsideBefore.lastModified());
    }
    if (kind == u"dangling"_s)
        QVERIFY(!QFileInfo::exists(outside)); // the link is not followed to create its target
    if (kind == u"linkedFolder"_s)
        QVERIFY(QDir(outside).isEmpty());
    // The lock path keeps its kind: the folder stays a folder and every link stays a link.
    QCOMPARE(QFileInfo(lock).isSymLink(), kind != u"folder"_s);

    held.reset();
    // Releasing the held lock lets the next tryLock succeed.
    QVERIFY(platform::FolderLock::tryLock(folder.toStdString(), ".lock"));
}

void TestPlatformServices::carriedFileWrittenOnlyWhenMissing_data()
{
    QTest::addColumn<QString>("existingName"); // empty: no file there
    QTest::addColumn<QByteArray>("existingContent");
    QTest::addColumn<bool>("executable");

    QTest::newRow("a missing file is written, executable") << QString() << QByteArray() << true;
    QTest::newRow("a missing file is written, plain") << QString() << QByteArray() << false;
    QTest::newRow("an empty file is never replaced") << u"WGET.EXE"_s << QByteArray() << true;
    QTest::newRow("a different file is never replaced") << u"WGET.EXE"_s << "old downloader"_ba << true;
    QTest::newRow("the name in other letter case counts as present") << u"wget.exe"_s << "old"_ba << true;
}

void TestPlatformServices::carriedFileWrittenOnlyWhenMissing()
{
    QFETCH(QString, existingName);
    QFETCH(QByteArray, existingContent);
    QFETCH(bool, executable);
    // The content written by each row that has no existing file.
    const QByteArray carried("#!/bin/sh\nexec wget \"$@\"\n");
    if (!existingName.isEmpty())
        QVERIFY(writeFileBytes(m_dir->filePath(existingName), existingContent));

    // writeCarriedFile returns true only when it wrote the file.
    const bool written =
        platform::writeCarriedFile(m_dir->path().toStdString(), "WGET.EXE",
                                   std::string_view(carried.constData(), carried.size()), executable);

    QCOMPARE(written, existingName.isEmpty());
    // Hidden entries are listed too, so any leftover temporary file would break the exact match
    // with one name.
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    if (existingName.isEmpty()) {
        QCOMPARE(entries, QStringList{u"WGET.EXE"_s});
        QCOMPARE(fileBytes(m_dir->filePath(u"WGET.EXE"_s)), carried);
        struct stat info
        {
        };
        QCOMPARE(::stat(m_dir->filePath(u"WGET.EXE"_s).toLocal8Bit().constData(), &info), 0);
        // The test requires exact permission bits: 0755 when executable, 0644 otherwise.
        QCOMPARE(info.st_mode & 0777, executable ? 0755u : 0644u);
    } else {
        // An existing file, in any letter case and even empty, keeps its name and content, and no
        // file is added beside it.
        QCOMPARE(entries, QStringList{existingName});
        QCOMPARE(fileBytes(m_dir->filePath(existingName)), existingContent);
    }
}

void TestPlatformServices::carriedFileInReadOnlyFolderThrows()
{
    // Group and others may traverse the test folder, so the unprivileged user can reach the
    // subfolder, which nobody may write.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther));
    const QString folder = m_dir->filePath(u"readonly"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

    QString error;
    {
        // The scope covers only the call and ends before permissions are restored, which needs the
        // original user.
        UnprivilegedScope unprivileged;
        if (!unprivileged.canHonourPermissions())
            QSKIP("runs as root and cannot leave it, so permissions are not enforced");
        error =
            errorOf([&] { platform::writeCarriedFile(folder.toStdString(), "unrar.exe", "bytes", true); });
    }
    // Write permission comes back so cleanup can remove the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(error.contains(QString::fromStdString(platform::systemMessage(EACCES))), qPrintable(error));
    QVERIFY2(error.contains(folder + u"/unrar.exe"_s), qPrintable(error));
    // The failed write must leave the folder empty.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The reason the system gives, in Turkish: the C library's own Turkish text where the Turkish locale is
// installed, else the programs' short text for the common errors; the same from the C library's English
// words, as Qt's file classes give them. An uncommon error keeps the library's text.
void TestPlatformServices::systemReasonsAreTurkish_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("turkish"); // without the Turkish locale; empty: the library's text stays
    QTest::newRow("no such file") << ENOENT << u"Böyle bir dosya ya da klasör yok"_s;
    QTest::newRow("permission denied") << EACCES << u"Erişim izni yok"_s;
    QTest::newRow("read-only file system") << EROFS << u"Salt okunur dosya sistemi"_s;
    QTest::newRow("no space left") << ENOSPC << u"Diskte yer kalmadı"_s;
    QTest::newRow("connection refused") << ECONNREFUSED << u"Bağlantı reddedildi"_s;
    QTest::newRow("timed out") << ETIMEDOUT << u"Bağlantı zaman aşımına uğradı"_s;
    QTest::newRow("an uncommon error keeps its text") << EXDEV << QString();
}

void TestPlatformServices::systemReasonsAreTurkish()
{
    QFETCH(int, number);
    QFETCH(QString, turkish);
    // The English text for number, as std::system_category gives it.
    const std::string english = std::system_category().message(number);
    const QString reason = QString::fromStdString(platform::systemMessage(number));
    // systemMessage also accepts that English text and must give the same reason as for the
    // number.
    QCOMPARE(QString::fromStdString(platform::systemMessage(english)), reason);
    // Probes whether tr_TR.UTF-8 is installed. With it, the library's own Turkish wording cannot
    // be fixed in the test, so common errors only need to differ from the English text.
    const locale_t installed = ::newlocale(LC_MESSAGES_MASK, "tr_TR.UTF-8", locale_t(nullptr));
    if (installed) {
        ::freelocale(installed);
        if (!turkish.isEmpty())
            QVERIFY2(reason.toStdString() != english, qPrintable(reason));
        return;
    }
    // Without the Turkish locale, each common error must give the row's text, and EXDEV keeps the
    // English text.
    QCOMPARE(reason, turkish.isEmpty() ? QString::fromStdString(english) : turkish);
}

// A file the platform cannot write: the message is Turkish, names the file and gives the reason.
void TestPlatformServices::carriedFileInMissingFolderThrows()
{
    const QString folder = m_dir->filePath(u"missing"_s);
    const QString error =
        errorOf([&] { platform::writeCarriedFile(folder.toStdString(), "WGET.EXE", "x", true); });
    QVERIFY2(error.contains(QString::fromStdString(platform::systemMessage(ENOENT))), qPrintable(error));
    // The message names the full path, gives the ENOENT reason and contains the Turkish phrase for
    // a file that cannot be created.
    QVERIFY2(error.contains(folder + u"/WGET.EXE"_s) && error.contains(u"dosyası oluşturulamıyor"_s),
             qPrintable(error));
}

void TestPlatformServices::systemActionsRefusedWithoutHook()
{
    // Stand-ins for the system's tools: if the guard failed, these would run, never the real ones.
    const QString marker = m_dir->filePath(u"ran"_s);
    QVERIFY(writeStandInSystemTools(m_dir->path(), marker));
    // The test folder is put first on PATH, so these scripts would be found before the real tools.
    EnvironmentScope path("PATH", m_dir->path().toUtf8() + ':' + qgetenv("PATH"));
    EnvironmentScope test("VELKA_TEST", "1");
    // XDG_SESSION_ID is set, so the refusal cannot come from a missing session id.
    EnvironmentScope session("XDG_SESSION_ID", "42");

    // With VELKA_TEST set and no hook installed, both actions must throw a message that names
    // VELKA_TEST.
    QVERIFY(errorOf([] { platform::restartComputer(); }).contains("VELKA_TEST"_L1));
    QVERIFY(errorOf([] { platform::logOff(); }).contains("VELKA_TEST"_L1));
    // On failure, the marker's content shows which tool ran and with which arguments.
    QVERIFY2(!QFile::exists(marker), fileBytes(marker).constData());
}

void TestPlatformServices::systemActionsGoThroughHook()
{
    std::vector<platform::SystemAction> seen;
    // The hook replaces the actions and records them in call order.
    platform::setSystemActionsForTesting([&](platform::SystemAction action) { seen.push_back(action); });
    platform::restartComputer();
    platform::logOff();
    QCOMPARE(seen, (std::vector{platform::SystemAction::RestartComputer, platform::SystemAction::LogOff}));
}

void TestPlatformServices::systemActionsOnlyPrintedWhenAsked_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");
    // The expected lines show the session id 42 from XDG_SESSION_ID in the loginctl command.
    QTest::newRow("print: says what would run, runs nothing")
        << "print"_ba
        << u"would restart the computer now (systemctl reboot); nothing was done\n"
           u"VELKA_SYSTEM_ACTIONS=print: would end the session now (loginctl terminate-session 42)"_s
        << QString();
    QTest::newRow("any other value: refused, so a typo never acts")
        << "yes"_ba << QString() << u"VELKA_SYSTEM_ACTIONS is \"yes\""_s;
}

void TestPlatformServices::systemActionsOnlyPrintedWhenAsked()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    // The stand-ins record a run; the real tools are never reached.
    const QString marker = m_dir->filePath(u"ran"_s);
    QVERIFY(writeStandInSystemTools(m_dir->path(), marker));
    EnvironmentScope path("PATH", m_dir->path().toUtf8() + ':' + qgetenv("PATH"));
    EnvironmentScope actions("VELKA_SYSTEM_ACTIONS", setting);
    EnvironmentScope session("XDG_SESSION_ID", "42");

    // The capture starts after the environment is set and ends in text() before any check runs, so
    // QTest's own messages still reach the real standard error.
    StandardErrorCapture capture(m_dir->filePath(u"stderr"_s));
    const QString restartError = errorOf([] { platform::restartComputer(); });
    const QString logOffError = errorOf([] { platform::logOff(); });
    const QString text = QString::fromUtf8(capture.text());

    QVERIFY2(!QFile::exists(marker), fileBytes(marker).constData());
    // An empty error column marks the print row: no throw, and the expected lines on standard
    // error.
    if (error.isEmpty()) {
        QCOMPARE(restartError, QString());
        QCOMPARE(logOffError, QString());
        QVERIFY2(text.contains(printed), qPrintable(text));
    } else {
        QVERIFY2(restartError.contains(error), qPrintable(restartError));
        QVERIFY2(logOffError.contains(error), qPrintable(logOffError));
        // A refused setting must print nothing at all.
        QCOMPARE(text, QString());
    }
}

void TestPlatformServices::nextLogonEntryRunsScriptOnce()
{
    // XDG_CONFIG_HOME moves the autostart folder under the test folder.
    EnvironmentScope config("XDG_CONFIG_HOME", m_dir->filePath(u"config"_s).toUtf8());
    // A folder name the Exec line must quote and escape.
    const QString scriptFolder = m_dir->filePath(u"Program Files $HOME 100% \"x\""_s);
    QVERIFY(QDir().mkdir(scriptFolder));
    const QString script = scriptFolder + u"/Guncel.sh"_s;
    const QString marker = m_dir->filePath(u"marker"_s);
    // The script has no #! line and is not made executable, and the test expects at least two Exec
    // arguments, so the entry must start it through another program.
    QVERIFY(writeFileBytes(script, "echo ran >> '" + marker.toUtf8() + "'\n"));

    platform::scheduleAtNextLogon("GuncelVelka", script.toStdString());

    const QString entryPath = QString::fromStdString(platform::nextLogonEntryPath("GuncelVelka"));
    QCOMPARE(entryPath, m_dir->filePath(u"config/autostart/GuncelVelka.desktop"_s));
    const QByteArray entry = fileBytes(entryPath);
    QVERIFY2(entry.startsWith("[Desktop Entry]\n"), entry.constData());
    QCOMPARE(entryKey(entry, "Type"), u"Application"_s);

    const QStringList arguments = execArguments(entryKey(entry, "Exec"));
    QVERIFY2(arguments.size() >= 2, qPrintable(arguments.join(u'|')));
    QProcess logon;
    // Runs the decoded arguments directly, without a shell, as the session's autostart would.
    logon.start(arguments.first(), arguments.mid(1));
    QVERIFY(logon.waitForFinished(10000));
    QCOMPARE(logon.exitCode(), 0);

    // Exactly one "ran" line, and the entry must be gone afterwards so it cannot run at a later
    // logon.
    QCOMPARE(fileBytes(marker), "ran\n"_ba);
    QVERIFY2(!QFile::exists(entryPath), "the entry would run again at the next logon");
}

void TestPlatformServices::nextLogonRejectsUnsafeNames()
{
    EnvironmentScope config("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    // A name holding a path separator must be refused.
    QVERIFY(!errorOf([] { platform::scheduleAtNextLogon("../evil", "/bin/true"); }).isEmpty());
    // A script path that is not absolute must be refused.
    QVERIFY(!errorOf([] { platform::scheduleAtNextLogon("GuncelVelka", "Guncel.sh"); }).isEmpty());
    // Neither refused call may leave anything in the config folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Builds main with a QCoreApplication, which applicationDirPath needs. The moc include supplies
// the Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
