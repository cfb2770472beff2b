#pragma once

// Runs the engineadmin tool as a child process, as a user runs it from a shell.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct EngineAdminRun
{
    bool finished = false; // ended by itself, not by a signal or a timeout
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool with args after --config, input on its standard input. stackKiB limits the stack of its main
// thread (0: the shell's own limit); password fills ENGINEADMIN_PASSWORD when it is not empty.
inline EngineAdminRun runEngineAdmin(const QString& config, const QStringList& args,
                                     const QByteArray& input = {}, int stackKiB = 0,
                                     const QString& password = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ENGINEADMIN_PASSWORD"));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("ENGINEADMIN_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    QStringList toolArgs{QStringLiteral("--config"), config};
    toolArgs += args;
    if (stackKiB > 0) {
        // The limit applies from the exec on, to the tool's main thread.
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(QStringList{QStringLiteral("-c"),
                                         QStringLiteral("ulimit -s %1 && exec \"$0\" \"$@\"").arg(stackKiB),
                                         QStringLiteral(VELKA_ENGINEADMIN)} +
                             toolArgs);
    } else {
        process.setProgram(QStringLiteral(VELKA_ENGINEADMIN));
        process.setArguments(toolArgs);
    }
    process.start();
    EngineAdminRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
