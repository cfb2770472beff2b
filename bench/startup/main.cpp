// Start-up to the first window: GuncelVelka and KurVelka against three windows of this program's own (run
// with --bare): an empty QWidget, the same with one line of text (a QLabel), and with a label and a push
// button carrying a standard icon, the least a form shows. Rounds run the five one after the other,
// rotating which goes first. Each is started from a fresh program folder holding a copy of the program (a
// site before its set-up: TMPDIR and the registry in the work folder, system actions only printed; one HOME
// for all, after a first start of each that is not timed) and timed from its start until an X window of its
// process is viewable; then it is ended (SIGKILL: only these children are). Prints every round, the medians,
// and each program's median ratio to the empty window and to the window with a label and an icon button.
//
//   xvfb-run -a bench_startup [--runs N]      (needs an X display; 7 rounds unless told)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <poll.h>

using namespace Qt::StringLiterals;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class WindowWatch
{
public:
    WindowWatch() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("no X display: run under xvfb-run -a");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Every window mapped on the root (and in frames: a window manager's reparenting maps them there)
        // is announced; the search runs only then.
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // The title of a viewable top-level window (or one a level down, in a frame) of the process; nullopt
    // while it has none.
    std::optional<QString> viewableWindowOf(qint64 pid) const { return search(m_root, pid, 2); }

    // Waits up to `ms` milliseconds for a window to be mapped anywhere on the root (no polling of the
    // server, which would compete with the program being timed); true when one was.
    bool waitForMap(int ms) const
    {
        bool mapped = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        if (mapped)
            return true;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        if (::poll(&descriptor, 1, ms) <= 0)
            return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        return mapped;
    }

private:
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    std::optional<QString> search(xcb_window_t parent, qint64 pid, int depth) const
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::optional<QString> found;
        for (int i = 0; i < count && !found; ++i) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, children[i], m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                              *static_cast<const quint32*>(xcb_get_property_value(property)) == pid;
            std::free(property);
            if (ours) {
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found = title(children[i]);
                std::free(attributes);
            } else if (depth > 1) {
                found = search(children[i], pid, depth - 1);
            }
        }
        std::free(tree);
        return found;
    }

    QString title(xcb_window_t window) const
    {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        QString text;
        if (property)
            text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(property)),
                                     xcb_get_property_value_length(property));
        std::free(property);
        return text;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
};

struct FirstWindow
{
    double seconds = 0;
    QString title;
};

// The time from the program's start to its first viewable window, in a fresh program folder and registry;
// HOME (with its font and shader caches) is the same for every start, as at a site that ran before.
FirstWindow timeToFirstWindow(const WindowWatch& display, const QString& work, const QString& program,
                              const QStringList& arguments)
{
    static int round = 0;
    const QString folder = work + u"/site"_s + QString::number(++round);
    for (const QString& sub : {u"program"_s, u"tmp"_s, u"registry"_s})
        QDir().mkpath(folder + u'/' + sub);
    QDir().mkpath(work + u"/home"_s);
    const QString copy = folder + u"/program/"_s + QFileInfo(program).fileName();
    if (!QFile::copy(program, copy))
        throw std::runtime_error("cannot copy " + program.toStdString());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, work + u"/home"_s);
    environment.insert(u"TMPDIR"_s, folder + u"/tmp"_s);
    environment.insert(u"VELKA_REGISTRY_ROOT"_s, folder + u"/registry"_s);
    environment.insert(u"VELKA_SYSTEM_ACTIONS"_s, u"print"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder + u"/program"_s);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(copy, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + copy.toStdString());
    std::optional<QString> title;
    while (!(title = display.viewableWindowOf(process.processId()))) {
        while (!display.waitForMap(50))
            if (process.state() == QProcess::NotRunning || clock.elapsed() > 30000)
                throw std::runtime_error(copy.toStdString() + " showed no window");
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished();
    return {seconds, *title};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QApplication application(argc, argv);
        QWidget window;
        window.resize(640, 480);
        const QString content = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        if (content == u"label"_s || content == u"icon"_s)
            (new QLabel(u"Güncelleme Modülü"_s, &window))->move(16, 12);
        if (content == u"icon"_s)
            (new QPushButton(window.style()->standardIcon(QStyle::SP_ArrowRight), u"İleri"_s, &window))
                ->setGeometry(16, 40, 90, 30);
        window.show();
        return application.exec();
    }
    QCoreApplication application(argc, argv);
    try {
        int runs = 7;
        const QStringList arguments = application.arguments();
        if (const qsizetype at = arguments.indexOf(u"--runs"_s); at > 0 && at + 1 < arguments.size())
            runs = std::max(1, arguments.at(at + 1).toInt());
        const WindowWatch display;
        QTemporaryDir work(QDir::tempPath() + u"/bench_startup-XXXXXX"_s);
        if (!work.isValid())
            throw std::runtime_error("cannot create the work folder");
        const QString self = application.applicationFilePath();
        struct Contender
        {
            const char* name;
            QString program;
            QStringList arguments;
            QList<double> seconds{};
            QString title{};
        };
        QList<Contender> contenders{{"bare Qt", self, {u"--bare"_s}},
                                    {"Qt + label", self, {u"--bare"_s, u"label"_s}},
                                    {"Qt + label + icon button", self, {u"--bare"_s, u"icon"_s}},
                                    {"GuncelVelka", QStringLiteral(VELKA_GUNCELVELKA), {}},
                                    {"KurVelka", QStringLiteral(VELKA_KURVELKA), {}}};
        std::printf("start to first window on %s, %d round(s), ms\n%6s |", qgetenv("DISPLAY").constData(),
                    runs, "round");
        for (const Contender& c : contenders)
            std::printf(" %*s", int(std::max<std::size_t>(9, std::strlen(c.name))), c.name);
        std::printf("\n");
        auto printRow = [&contenders](const char* label, auto value) {
            std::printf("%6s |", label);
            for (const Contender& c : contenders)
                std::printf(" %*.1f", int(std::max<std::size_t>(9, std::strlen(c.name))), value(c) * 1e3);
            std::printf("\n");
        };
        // Per program: its ratio to the empty window and to the one with a label and an icon button.
        QList<double> ratios[2][2];
        // One start each, not timed, fills the caches a site's earlier runs would have filled.
        for (Contender& c : contenders)
            c.title = timeToFirstWindow(display, work.path(), c.program, c.arguments).title;
        for (int r = 0; r < runs; ++r) {
            for (qsizetype i = 0; i < contenders.size(); ++i) {
                Contender& c = contenders[(i + r) % contenders.size()];
                c.seconds.append(timeToFirstWindow(display, work.path(), c.program, c.arguments).seconds);
            }
            printRow(QByteArray::number(r + 1).constData(),
                     [](const Contender& c) { return c.seconds.last(); });
            for (int p = 0; p < 2; ++p) {
                ratios[p][0].append(contenders[3 + p].seconds.last() / contenders[0].seconds.last());
                ratios[p][1].append(contenders[3 + p].seconds.last() / contenders[2].seconds.last());
            }
        }
        printRow("median", [](const Contender& c) { return median(c.seconds); });
        for (int p = 0; p < 2; ++p)
            std::printf(
                "%s (median of the rounds): %.2fx the empty window, %.2fx the window with a label and "
                "an icon button\n",
                contenders[3 + p].name, median(ratios[p][0]), median(ratios[p][1]));
        for (const Contender& c : contenders)
            std::printf("first window of %s: \"%s\"\n", c.name, qPrintable(c.title));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
