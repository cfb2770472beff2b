// The update road end to end, unattended, through the real forms: the main form's web mode fetches the
// version list, the web download form sizes, downloads (carried downloader), tests (carried extractor) and
// stores every archive in its module table, the terminal update copies them to TEMP, and the installation
// unpacks them into the program folder (carried extractor) and records their versions. In the same run and
// from the same loopback update server, the plain tools do the same work: `wget -q`, a copy flushed to disk,
// and `unar`.
//
// Each run builds a fresh site with N modules of M MiB (store-method archives: a small program file and a
// data file), runs the plain tools and the road one after the other (alternating which goes first), and
// prints every phase, the ratio of the road to the plain tools, and the updater's peak resident memory during
// the road (the whole process: forms, engine, and the update server's thread). The summary gives each
// figure's lowest, median and highest value. Each module's table holds the release before, which the
// store replaces, as at a site.
//
//   bench_update_road [--modules N] [--mib M] [--runs R] [WORK_FOLDER]
//
// N is 1 to 12 (the edition's modules; with 11 or more the updater's own module and the database-update
// module are among them). WORK_FOLDER picks the file system (default: the system's temporary folder).
// While the road runs, the updater's standard error goes to road-stderr.log in the run's folder, as for an
// unattended run whose output nobody watches.

#include "benchtools.h"
#include "webfixture.h"

#include "ULog.h"
#include "core/Texts.h"
#include "uSonuc.h"

#include "app/Dialogs.h"
#include "rarwriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Options
{
    int modules = 3;
    int mib = 64;
    int runs = 5;
    QString work;
};

Options parseOptions(const QStringList& arguments)
{
    Options o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const auto number = [&](int low, int high) {
            bool ok = false;
            const int value = i + 1 < arguments.size() ? arguments.at(++i).toInt(&ok) : 0;
            if (!ok || value < low || value > high)
                throw std::runtime_error(a.toStdString() + " needs a number from " + std::to_string(low) +
                                         " to " + std::to_string(high));
            return value;
        };
        if (a == u"--modules"_s)
            o.modules = number(1, 12);
        else if (a == u"--mib"_s)
            o.mib = number(1, 1024);
        else if (a == u"--runs"_s)
            o.runs = number(1, 100);
        else if (a.startsWith(u'-'))
            throw std::runtime_error("unknown option " + a.toStdString());
        else
            o.work = a;
    }
    return o;
}

// The modules to update, in the edition's order: from MORDELAN on, so that a short road neither replaces the
// updater nor starts the database-update module; the first two join only when all others are taken.
QStringList chosenModules(int count)
{
    static const QStringList order{u"MORDELAN"_s,  u"TULPEMIR"_s,   u"FUNDEL"_s,       u"NUBDA"_s,
                                   u"BOSTRAK"_s,   u"MUHAJEV"_s,    u"PAKTU"_s,        u"RIMSEL"_s,
                                   u"FIRMJEVVJ"_s, u"DEVIRVELKA"_s, u"VELKAMIRDUSE"_s, u"GUNCELVELKA"_s};
    return order.mid(0, count);
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Marks the moments the terminal update's forms appear and the installation's closing box, and presses each
// form's button the way a user would, from the form's own loop.
class RoadDriver : public QObject, public app::ScriptedDialogs
{
public:
    explicit RoadDriver(const QElapsedTimer& clock) : m_clock(clock) { qApp->installEventFilter(this); }
    ~RoadDriver() override { qApp->removeEventFilter(this); }

    app::DialogButton show(const app::DialogRequest& request) override
    {
        if (request.text == texts::installed())
            installed = seconds(m_clock);
        return ScriptedDialogs::show(request);
    }

    double listShown = -1;
    double installShown = -1;
    double installed = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* form = static_cast<QWidget*>(watched);
            if (form->objectName() == u"fModuller"_s && listShown < 0) {
                listShown = seconds(m_clock);
                ModalDriver::clickLater(form, u"bbtnileri"_s);
            } else if (form->objectName() == u"fSonuc"_s && installShown < 0) {
                installShown = seconds(m_clock);
                ModalDriver::clickLater(form, u"bbtnGuncelle"_s);
            }
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

// Sends this process's standard error to a file while it lives: the children inherit it.
class StandardErrorToFile
{
public:
    explicit StandardErrorToFile(const QString& path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_saved < 0 || fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            throw std::runtime_error("cannot redirect standard error");
        ::close(fd);
    }
    ~StandardErrorToFile()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

private:
    int m_saved = -1;
};

struct RoadTimes
{
    double startAndList = 0; // start-up, version list, local versions: the web form is shown
    double web = 0;          // sizes, downloads, archive tests and stores, up to the module list
    double copy = 0;         // the module list's copies from the tables to TEMP, up to the installation form
    double install = 0;      // unpacking and recording the versions, up to the closing box
    double total = 0;
    qint64 peakKiB = 0;
};

struct PlainTimes
{
    double download = 0;
    double copy = 0;
    double unpack = 0;
    double total = 0;
};

void runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error((program + u' ' + arguments.join(u' ') + u" failed"_s).toStdString());
}

class Run
{
public:
    Run(const Options& options, const QString& payload)
        : m_options(options), m_modules(chosenModules(options.modules))
    {
        QList<std::tuple<QString, QString, QDate>> versions;
        // A site replaces the release its tables hold: each module's table holds the one before, of the same
        // size, so that the store deletes it and inserts the new one in one transaction.
        QFile payloadFile(payload);
        if (!payloadFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the payload");
        QByteArray previous = payloadFile.readAll();
        previous[0] = static_cast<char>(~previous[0]);
        for (const QString& m : m_modules) {
            WebSite::createModuleTable(m);
            WebSite::insertRow(m, u"1.0.0"_s, previous);
            rar::writeArchive((m_web.editionFolder() + m + u".rar"_s).toStdString(),
                              {{.name = (m + u".exe"_s).toStdString(), .data = "#!/bin/sh\nexit 0\n"},
                               {.name = (m + u".dat"_s).toStdString(), .sourceFile = payload.toStdString()}});
            versions.append({m, u"2.0.0"_s, QDate(2024, 2, 1)});
        }
        for (const QString& m : chosenModules(12))
            if (!m_modules.contains(m))
                WebSite::createModuleTable(m);
        m_web.publishVersions(versions);
        ::sync(); // the site's files on disk before anything is timed
    }

    RoadTimes road()
    {
        QElapsedTimer clock;
        RoadDriver driver(clock);
        app::setDialogService(&driver);
        driver.answer(app::DialogButton::No); // no restart after a self-update
        RoadTimes t;
        {
            const StandardErrorToFile quiet(m_web.site().path(u"road-stderr.log"_s));
            bench::resetPeak();
            clock.start();
            m_web.openWebForm();
            t.startAndList = seconds(clock);
            if (!fWeb)
                throw std::runtime_error("the web form did not open");
            QTest::mouseClick(fWeb->bbtnileri, Qt::LeftButton);
            t.total = seconds(clock);
            t.peakKiB = bench::peakResidentKiB();
        }
        app::setDialogService(&m_web.dialogs());
        if (driver.listShown < 0 || driver.installShown < 0 || driver.installed < 0)
            throw std::runtime_error("the road did not reach the installation's end");
        t.web = driver.listShown - t.startAndList;
        t.copy = driver.installShown - driver.listShown;
        t.install = driver.installed - driver.installShown;
        checkInstalled();
        return t;
    }

    PlainTimes plain()
    {
        const QString folder = m_web.site().path(u"plain"_s);
        for (const QString& sub : {u"download"_s, u"store"_s, u"program"_s})
            QDir().mkpath(folder + u'/' + sub);
        PlainTimes t;
        QElapsedTimer clock;
        clock.start();
        for (const QString& m : m_modules)
            runTool(u"wget"_s, {u"-q"_s, m_web.server().rootUrl() + WebSite::archiveUrlPath(m), u"-O"_s,
                                folder + u"/download/"_s + m + u".tmp"_s});
        t.download = seconds(clock);
        for (const QString& m : m_modules)
            if (!bench::copyFileSynced(folder + u"/download/"_s + m + u".tmp"_s,
                                       folder + u"/store/"_s + m + u".tmp"_s))
                throw std::runtime_error("the plain copy failed");
        t.copy = seconds(clock) - t.download;
        for (const QString& m : m_modules)
            runTool(u"unar"_s, {u"-f"_s, u"-D"_s, u"-o"_s, folder + u"/program"_s,
                                folder + u"/store/"_s + m + u".tmp"_s});
        t.total = seconds(clock);
        t.unpack = t.total - t.download - t.copy;
        return t;
    }

private:
    // Every module's files where they belong and its version recorded; nothing in the log window.
    void checkInstalled()
    {
        if (!m_web.log().lines().isEmpty())
            throw std::runtime_error("the log window says: " +
                                     m_web.log().lines().join(u" | "_s).toStdString());
        const QByteArray ini = m_web.site().readProgramFile(u"Karvexa.ini"_s);
        for (const QString& m : m_modules) {
            // The updater's new program waits in TEMP, with its version in Guncel.pending, to replace the
            // running program at the next logon; the rest of its module is not installed.
            const bool installed =
                m == u"GUNCELVELKA"_s
                    ? QFileInfo::exists(m_web.site().programFile(u"TEMP/GUNCELVELKA.exe"_s)) &&
                          m_web.site().readProgramFile(u"Guncel.pending"_s).startsWith("2.0.0\n")
                    : QFileInfo(m_web.site().programFolder() + u'/' + m + u".dat"_s).size() ==
                              qint64(m_options.mib) * bench::mib &&
                          ini.contains((m + u"=2.0.0"_s).toUtf8());
            if (!installed)
                throw std::runtime_error(m.toStdString() + " was not installed");
        }
    }

    const Options& m_options;
    WebSite m_web;
    QStringList m_modules;
};

// A figure over the runs: its lowest, median and highest value.
struct Range
{
    QList<double> values;
    void add(double v) { values.append(v); }
    double low() const { return *std::min_element(values.begin(), values.end()); }
    double high() const { return *std::max_element(values.begin(), values.end()); }
    double median() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

void printHeader()
{
    std::printf("%4s | %8s %8s %8s %8s %8s | %8s %8s %8s %8s | %6s | %9s\n", "run", "list", "web", "copy",
                "install", "road", "wget", "copy", "unar", "plain", "ratio", "peak MiB");
}

} // namespace

int main(int argc, char** argv)
{
    // Unattended: no display (the downloader would get a terminal window), no restart or logoff ever.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qputenv("VELKA_TEST", "1");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication application(argc, argv);
    try {
        const Options options = parseOptions(application.arguments());
        const QString parent = options.work.isEmpty() ? QDir::tempPath() : options.work;
        QDir().mkpath(parent);
        QTemporaryDir work(parent + u"/bench_update_road-XXXXXX"_s);
        if (!work.isValid())
            throw std::runtime_error("cannot create the work folder");
        // Every site folder lies in the work folder; wget reads no configuration and no proxy of the caller.
        qputenv("TMPDIR", work.path().toLocal8Bit());
        qputenv("HOME", work.path().toLocal8Bit());
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "WGETRC"})
            qunsetenv(name);
        const QString payload = work.filePath(u"payload.bin"_s);
        if (!bench::writePseudoRandomFile(payload, qint64(options.mib) * bench::mib))
            throw std::runtime_error("cannot write the payload");

        std::printf("update road: %d module(s) of %d MiB, %d run(s), in %s\n", options.modules, options.mib,
                    options.runs, qPrintable(work.path()));
        printHeader();
        Range list, web, copy, install, road, download, plainCopy, unpack, plain, ratio, peak;
        for (int i = 0; i < options.runs; ++i) {
            Run run(options, payload);
            RoadTimes r;
            PlainTimes p;
            if (i % 2 == 0) {
                p = run.plain();
                r = run.road();
            } else {
                r = run.road();
                p = run.plain();
            }
            const double peakMiB = double(r.peakKiB) / 1024.0;
            std::printf("%4d | %8.3f %8.3f %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f %8.3f | %5.2fx | %9.1f\n",
                        i + 1, r.startAndList, r.web, r.copy, r.install, r.total, p.download, p.copy,
                        p.unpack, p.total, r.total / p.total, peakMiB);
            std::fflush(stdout);
            list.add(r.startAndList);
            web.add(r.web);
            copy.add(r.copy);
            install.add(r.install);
            road.add(r.total);
            download.add(p.download);
            plainCopy.add(p.copy);
            unpack.add(p.unpack);
            plain.add(p.total);
            ratio.add(r.total / p.total);
            peak.add(peakMiB);
        }
        const auto range = [](const char* name, const Range& r, const char* unit) {
            std::printf("  %-8s %8.3f - %8.3f - %8.3f %s\n", name, r.low(), r.median(), r.high(), unit);
        };
        std::printf("lowest - median - highest over %d run(s):\n", options.runs);
        range("list", list, "s");
        range("web", web, "s  (sizes, downloads, archive tests, stores)");
        range("copy", copy, "s  (tables to TEMP)");
        range("install", install, "s  (unpacking, versions recorded)");
        range("road", road, "s");
        range("wget", download, "s");
        range("copy", plainCopy, "s  (plain copy, flushed to disk)");
        range("unar", unpack, "s");
        range("plain", plain, "s");
        range("ratio", ratio, "x  (road / plain)");
        range("peak", peak, "MiB (updater process during the road)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_update_road: %s\n", e.what());
        return 1;
    }
    return 0;
}
