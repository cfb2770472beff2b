// The programs with windows, started where there is no display at all: one line that says so, and a failed
// status, where Qt alone would abort with a core dump.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void programsSayTheyNeedADisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("lastLine");
        const QString none =
            u": Bu program grafik bir ekran gerektirir; DISPLAY ve WAYLAND_DISPLAY tanımlı değil."_s;
        const QString unreachable = u": Bu program grafik bir ekran gerektirir; ekran açılamadı."_s;
        QTest::newRow("updater") << QStringLiteral(GUNCELVELKA_PATH) << u"GuncelVelka"_s << QString() << none;
        QTest::newRow("setup wizard") << QStringLiteral(KURVELKA_PATH) << u"KurVelka"_s << QString() << none;
        QTest::newRow("engine set-up")
            << QStringLiteral(BDESETUP_PATH) << u"BDE Kurulum"_s << QString() << none;
        // A display that is named but not there: Qt says why, the program ends with its own line.
        QTest::newRow("updater, a display nobody serves")
            << QStringLiteral(GUNCELVELKA_PATH) << u"GuncelVelka"_s << u":997"_s << unreachable;
    }
    void programsSayTheyNeedADisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(QString, display);
        QFETCH(QString, lastLine);
        QTemporaryDir folder; // a core dump, should there be one, lands here
        QProcess process;
        process.setWorkingDirectory(folder.path());
        // Nothing but the C locale (and the display of the row): no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, no
        // home.
        QProcessEnvironment environment;
        environment.insert(u"LC_ALL"_s, u"C"_s);
        if (!display.isEmpty())
            environment.insert(u"DISPLAY"_s, display);
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        const QStringList errors = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
        QCOMPARE(errors.last(), QString()); // the line is ended
        QCOMPARE(errors.value(errors.size() - 2), name + lastLine);
        if (display.isEmpty())
            QCOMPARE(errors.size(), 2); // one line, nothing else
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
