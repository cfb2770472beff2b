// Finding windows by class and ending their processes, on a real X server (Xvfb, no window manager).
// Every process ended here is a helper the test started itself.

#include "platform/windows.h"

#include "x11_window.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A wmclass_window process: started with a pipe on its output, ready once it has printed its window,
// killed and reaped on destruction if still there.
class HelperWindow
{
public:
    explicit HelperWindow(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{WMCLASS_WINDOW_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            m_error = "pipe2 failed";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_output = fds[0];
        if (m_pid < 0) {
            m_error = "fork failed";
            return;
        }
        readReadyLine();
    }
    HelperWindow(const HelperWindow&) = delete;
    HelperWindow& operator=(const HelperWindow&) = delete;
    ~HelperWindow()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    bool isReady() const { return m_window != 0; }
    const char* error() const { return m_error.c_str(); }
    int pid() const { return m_pid; }
    uint32_t window() const { return m_window; }

    bool isRunning()
    {
        if (!m_reaped && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_reaped = true;
        return !m_reaped;
    }

    // Waits a while for the end of the process; true when it was killed by SIGKILL.
    bool waitForKill()
    {
        for (int i = 0; i < 500 && isRunning(); ++i)
            QTest::qWait(10);
        return m_reaped && WIFSIGNALED(m_status) && WTERMSIG(m_status) == SIGKILL;
    }

private:
    void readReadyLine()
    {
        std::string line;
        QDeadlineTimer deadline(10000);
        while (line.find('\n') == std::string::npos && !deadline.hasExpired()) {
            pollfd fd{m_output, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                continue;
            char buffer[128];
            const ssize_t n = read(m_output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        if (line.rfind("ready ", 0) != 0) {
            m_error = "the helper did not report its window: '" + line + "'";
            return;
        }
        m_window = static_cast<uint32_t>(std::stoul(line.substr(6)));
    }

    int m_pid = -1;
    int m_output = -1;
    bool m_reaped = false;
    int m_status = 0;
    uint32_t m_window = 0;
    std::string m_error;
};

// Records the pids that endProcessOfFirstWindow would end, instead of ending them.
class RecordingTerminator
{
public:
    RecordingTerminator()
    {
        platform::setProcessTerminatorForTesting([this](int pid) { m_pids.push_back(pid); });
    }
    ~RecordingTerminator() { platform::setProcessTerminatorForTesting({}); }
    const std::vector<int>& pids() const { return m_pids; }

private:
    std::vector<int> m_pids;
};

class DisplayVariable
{
public:
    DisplayVariable() : m_wasSet(qEnvironmentVariableIsSet("DISPLAY")), m_saved(qgetenv("DISPLAY")) {}
    ~DisplayVariable()
    {
        if (m_wasSet)
            qputenv("DISPLAY", m_saved);
        else
            qunsetenv("DISPLAY");
    }

private:
    bool m_wasSet;
    QByteArray m_saved;
};

} // namespace

class TestPlatformWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void classIsComparedExactly_data();
    void classIsComparedExactly();
    void onlyTheFirstWindowsProcessIsEnded();
    void windowWithoutKnownOwnerEndsNothing_data();
    void windowWithoutKnownOwnerEndsNothing();
    void callingProcessIsNeverEnded();
    void clientInsideFrameIsFound();
    void clientListGivesTheOrder();
    void noDisplayFindsNoWindow_data();
    void noDisplayFindsNoWindow();

private:
    // A window of the test's own connection, destroyed at the end of the scope.
    struct OwnWindow
    {
        xcb_connection_t* c;
        xcb_window_t id;
        ~OwnWindow()
        {
            xcb_destroy_window(c, id);
            x11window::sync(c);
        }
    };

    xcb_connection_t* m_c = nullptr;
    const xcb_screen_t* m_screen = nullptr;
};

void TestPlatformWindows::initTestCase()
{
    m_c = xcb_connect(nullptr, nullptr);
    QVERIFY2(xcb_connection_has_error(m_c) == 0, "the test needs an X server (run it under xvfb-run)");
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
}

void TestPlatformWindows::cleanupTestCase()
{
    xcb_disconnect(m_c);
}

void TestPlatformWindows::classIsComparedExactly_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("lookedFor");
    QTest::addColumn<bool>("found");

    // Each row has its own class, so a window of an earlier row that the server has not removed yet
    // cannot answer for it.
    QTest::newRow("the class equal to the name is found") << "exact"
                                                          << "VelkaExact"
                                                          << "VelkaExact" << true;
    QTest::newRow("a class that differs in case is not found") << "casing"
                                                               << "VelkaCasing"
                                                               << "velkacasing" << false;
    QTest::newRow("the instance name alone does not match") << "VelkaInstance"
                                                            << "Other"
                                                            << "VelkaInstance" << false;
    QTest::newRow("a prefix of the class does not match") << "prefix"
                                                          << "VelkaPrefixLonger"
                                                          << "VelkaPrefix" << false;
    QTest::newRow("a longer name than the class does not match") << "longer"
                                                                 << "VelkaLong"
                                                                 << "VelkaLonger" << false;
}

void TestPlatformWindows::classIsComparedExactly()
{
    QFETCH(QString, instance);
    QFETCH(QString, windowClass);
    QFETCH(QString, lookedFor);
    QFETCH(bool, found);

    HelperWindow helper({instance.toStdString(), windowClass.toStdString()});
    QVERIFY2(helper.isReady(), helper.error());

    const auto owner = platform::findFirstWindowByClass(lookedFor.toStdString());
    QCOMPARE(owner.has_value(), found);
    if (found) {
        QCOMPARE(owner->window, helper.window());
        QCOMPARE(owner->pid, helper.pid());
    }

    QCOMPARE(platform::endProcessOfFirstWindow(lookedFor.toStdString()), found);
    if (found)
        QVERIFY2(helper.waitForKill(), "the owner of the window was not killed");
    else
        QVERIFY2(helper.isRunning(), "a window of another class had its process ended");
}

void TestPlatformWindows::onlyTheFirstWindowsProcessIsEnded()
{
    HelperWindow first({"first", "VelkaTwice"});
    QVERIFY2(first.isReady(), first.error());
    HelperWindow second({"second", "VelkaTwice"});
    QVERIFY2(second.isReady(), second.error());

    const auto owner = platform::findFirstWindowByClass("VelkaTwice");
    QVERIFY(owner);
    QCOMPARE(owner->window, first.window());

    QVERIFY(platform::endProcessOfFirstWindow("VelkaTwice"));
    QVERIFY2(first.waitForKill(), "the owner of the first window was not killed");
    QVERIFY2(second.isRunning(), "the owner of the second window was ended too");

    // Once the server has dropped the ended client's window, the survivor is the first one.
    QTRY_COMPARE(platform::findFirstWindowByClass("VelkaTwice").value_or(platform::WindowOwner{}).window,
                 second.window());
    QVERIFY(second.isRunning());
}

void TestPlatformWindows::windowWithoutKnownOwnerEndsNothing_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a window without _NET_WM_PID has no owner")
        << u"VelkaNoPid"_s << QStringList{u"--no-pid"_s};
    QTest::newRow("a pid of another host's client is not ours")
        << u"VelkaRemote"_s << QStringList{u"--machine"_s, u"elsewhere.invalid"_s};
}

void TestPlatformWindows::windowWithoutKnownOwnerEndsNothing()
{
    QFETCH(QString, windowClass);
    QFETCH(QStringList, options);

    std::vector<std::string> arguments{"unowned", windowClass.toStdString()};
    for (const auto& option : options)
        arguments.push_back(option.toStdString());
    HelperWindow unowned(arguments);
    QVERIFY2(unowned.isReady(), unowned.error());
    HelperWindow owned({"owned", windowClass.toStdString()});
    QVERIFY2(owned.isReady(), owned.error());

    const auto owner = platform::findFirstWindowByClass(windowClass.toStdString());
    QVERIFY(owner);
    QCOMPARE(owner->window, unowned.window());
    QCOMPARE(owner->pid, 0);

    // The first window is the one of that class; the process behind a later window is not its owner.
    QVERIFY(!platform::endProcessOfFirstWindow(windowClass.toStdString()));
    QVERIFY(unowned.isRunning());
    QVERIFY(owned.isRunning());
}

void TestPlatformWindows::callingProcessIsNeverEnded()
{
    const OwnWindow own{m_c, x11window::createWindow(m_c, *m_screen, m_screen->root)};
    x11window::setClass(m_c, own.id, "self", "VelkaSelf");
    x11window::setPid(m_c, own.id, static_cast<uint32_t>(getpid()));
    xcb_map_window(m_c, own.id);
    x11window::sync(m_c);
    HelperWindow later({"later", "VelkaSelf"});
    QVERIFY2(later.isReady(), later.error());

    const auto owner = platform::findFirstWindowByClass("VelkaSelf");
    QVERIFY(owner);
    QCOMPARE(owner->pid, static_cast<int>(getpid()));

    RecordingTerminator terminator;
    QVERIFY(!platform::endProcessOfFirstWindow("VelkaSelf"));
    QVERIFY2(terminator.pids().empty(), "the calling process was handed to the terminator");
    QVERIFY2(later.isRunning(), "the process behind a later window was ended instead");
}

void TestPlatformWindows::clientInsideFrameIsFound()
{
    HelperWindow client({"framed", "VelkaFramed"});
    QVERIFY2(client.isReady(), client.error());

    // What a reparenting window manager does: a frame without WM_CLASS on the root holds the client.
    const OwnWindow frame{m_c, x11window::createWindow(m_c, *m_screen, m_screen->root)};
    xcb_map_window(m_c, frame.id);
    xcb_reparent_window(m_c, client.window(), frame.id, 0, 20);
    x11window::sync(m_c);

    const auto owner = platform::findFirstWindowByClass("VelkaFramed");
    QVERIFY2(owner, "the client inside the frame was not found");
    QCOMPARE(owner->window, client.window());
    QCOMPARE(owner->pid, client.pid());

    QVERIFY(platform::endProcessOfFirstWindow("VelkaFramed"));
    QVERIFY2(client.waitForKill(), "the framed client's process was not killed");
}

void TestPlatformWindows::clientListGivesTheOrder()
{
    HelperWindow older({"older", "VelkaListed"});
    QVERIFY2(older.isReady(), older.error());
    HelperWindow newer({"newer", "VelkaListed"});
    QVERIFY2(newer.isReady(), newer.error());

    // A window manager's client list, in an order other than the stacking order.
    const xcb_atom_t clientList = x11window::atom(m_c, "_NET_CLIENT_LIST");
    const uint32_t listed[] = {newer.window(), older.window()};
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_screen->root, clientList, XCB_ATOM_WINDOW, 32, 2,
                        listed);
    x11window::sync(m_c);
    const auto owner = platform::findFirstWindowByClass("VelkaListed");
    xcb_delete_property(m_c, m_screen->root, clientList);
    x11window::sync(m_c);

    QVERIFY(owner);
    QCOMPARE(owner->window, newer.window());
    QCOMPARE(owner->pid, newer.pid());
}

void TestPlatformWindows::noDisplayFindsNoWindow_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("DISPLAY unset") << true << QByteArray();
    QTest::newRow("DISPLAY empty") << false << QByteArray();
    QTest::newRow("DISPLAY names no running server") << false << QByteArray("unix:65001");
}

void TestPlatformWindows::noDisplayFindsNoWindow()
{
    QFETCH(bool, unset);
    QFETCH(QByteArray, display);

    // A window of the class exists on the real display, so only the missing display can hide it.
    HelperWindow helper({"hidden", "VelkaNoDisplay"});
    QVERIFY2(helper.isReady(), helper.error());
    RecordingTerminator terminator;
    {
        const DisplayVariable restore;
        if (unset)
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        QVERIFY(!platform::findFirstWindowByClass("VelkaNoDisplay"));
        QVERIFY(!platform::endProcessOfFirstWindow("VelkaNoDisplay"));
    }
    QVERIFY(terminator.pids().empty());
    QVERIFY(platform::findFirstWindowByClass("VelkaNoDisplay"));
}

QTEST_GUILESS_MAIN(TestPlatformWindows)
#include "tst_platform_windows.moc"
