// The carried extractor on an archive of many tiny files (20 000 unless told, in folders of 200) against
// unar unpacking the same archive into a fresh folder on the same disk, alternating which goes first. The
// extractor's "x" has every file and folder on disk before it reports success; unar syncs nothing. Prints
// every run, then the medians and the ratio (goal: at most 1.5), and the extractor's "t" alone.
//
//   bench_extractor_many [--files N] [--runs N] [FOLDER]

#include "rarwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Seconds the program took, or a negative value when it failed.
double timed(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int files = 20000;
    int runs = 5;
    QString base;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--files"_s && i + 1 < arguments.size())
            files = arguments[++i].toInt();
        else if (arguments[i] == u"--runs"_s && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else
            base = arguments[i];
    }
    const QString unar = QStandardPaths::findExecutable(u"unar"_s);
    if (unar.isEmpty() || files <= 0 || runs <= 0) {
        std::fprintf(stderr,
                     "usage: bench_extractor_many [--files N] [--runs N] [FOLDER] (unar is needed)\n");
        return 2;
    }
    std::optional<QTemporaryDir> temporary;
    if (base.isEmpty()) {
        temporary.emplace();
        base = temporary->path();
    } else if (!QDir().mkpath(base)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(base));
        return 2;
    }

    std::vector<rar::Entry> entries;
    for (int i = 0; i < files; ++i)
        entries.push_back({.name = QStringLiteral("d%1\\f%2.txt").arg(i / 200).arg(i).toStdString(),
                           .data = QStringLiteral("file %1\n").arg(i).toStdString()});
    const QString archive = base + u"/many.rar"_s;
    rar::writeArchive(archive.toStdString(), entries);
    std::printf("%d files of %d to %d bytes in folders of 200\n", files, 7, int(entries.back().data.size()));

    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> tests;
    for (int run = 0; run < runs; ++run) {
        const QString oursFolder = base + u"/ours-%1"_s.arg(run);
        const QString theirsFolder = base + u"/unar-%1"_s.arg(run);
        const auto runOurs = [&] {
            return timed(QStringLiteral(VELKA_EXTRACTOR), {u"x"_s, u"-y"_s, archive, oursFolder});
        };
        const auto runTheirs = [&] {
            return timed(unar, {u"-q"_s, u"-f"_s, u"-D"_s, u"-o"_s, theirsFolder, archive});
        };
        double a = 0;
        double b = 0;
        if (run % 2 == 0) {
            a = runOurs();
            b = runTheirs();
        } else {
            b = runTheirs();
            a = runOurs();
        }
        const double t = timed(QStringLiteral(VELKA_EXTRACTOR), {u"t"_s, u"-y"_s, archive, QString()});
        if (a < 0 || b < 0 || t < 0) {
            std::fprintf(stderr, "run %d failed (extractor %.2f, unar %.2f, test %.2f)\n", run + 1, a, b, t);
            return 1;
        }
        std::printf("run %d: x %.2f s, unar %.2f s (%.2fx), t %.2f s\n", run + 1, a, b, a / b, t);
        std::fflush(stdout);
        ours.push_back(a);
        theirs.push_back(b);
        tests.push_back(t);
        QDir(oursFolder).removeRecursively();
        QDir(theirsFolder).removeRecursively();
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    std::printf(
        "median of %d runs: x %.2f s, unar %.2f s, ratio %.2fx (lowest %.2fx, highest %.2fx), t %.2f s\n",
        runs, median(ours), median(theirs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), median(tests));
    return 0;
}
