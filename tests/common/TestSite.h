#pragma once

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "platform/programfolder.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windows.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh site for one test: its own program folder, registry root, system temporary folder and configuration
// folder (next-logon entries), and dialogs answered by the test. Nothing on the machine is ever ended or
// restarted: the window lookup, the process terminator and the system actions only record what was asked.
// Restores everything when it goes.
class TestSite
{
public:
    // The program folder is `programSubfolder` below the site's root (folders are made as needed).
    explicit TestSite(const QString& programSubfolder = QStringLiteral("program"))
        : m_programSubfolder(programSubfolder)
    {
        QDir(m_root.path()).mkpath(m_programSubfolder);
        QDir(m_root.path()).mkpath(QStringLiteral("registry"));
        QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
        platform::setWindowFinderForTesting([this](const std::string& className) {
            const QString name = QString::fromStdString(className);
            m_windowLookups.append(name);
            const auto found = m_windows.constFind(name);
            return found == m_windows.constEnd() ? std::optional<platform::WindowOwner>()
                                                 : std::optional<platform::WindowOwner>({1, *found});
        });
        platform::setProcessTerminatorForTesting([this](int pid) { m_endedProcesses.append(pid); });
        platform::setSystemActionsForTesting([this](platform::SystemAction a) { m_systemActions.append(a); });
        platform::setProgramFolderForTesting(programFolder().toStdString());
        platform::setSystemTempFolderForTesting(path(QStringLiteral("tmp")).toStdString());
        platform::Registry::setRoot(path(QStringLiteral("registry")).toStdString());
        app::application().resetForTesting();
        app::application().setHaltHandlerForTesting([this](int code) { m_haltCode = code; });
        app::setDialogService(&m_dialogs);
        app::siteSettings().load(programFile(app::SiteSettings::fileName()));
    }
    ~TestSite()
    {
        app::setDialogService(nullptr);
        app::application().setHaltHandlerForTesting({});
        app::application().resetForTesting();
        platform::setProgramFolderForTesting(std::string());
        platform::setSystemTempFolderForTesting(std::string());
        platform::setWindowFinderForTesting({});
        platform::setProcessTerminatorForTesting({});
        platform::setSystemActionsForTesting({});
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString programFolder() const { return path(m_programSubfolder); }
    QString programFile(const QString& name) const { return programFolder() + QLatin1Char('/') + name; }

    void writeProgramFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(programFile(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray readProgramFile(const QString& name) const
    {
        QFile f(programFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes the site settings file (owner-only) and loads it.
    void writeSiteSettings(const QByteArray& iniBody)
    {
        const QString p = programFile(app::SiteSettings::fileName());
        writeProgramFile(app::SiteSettings::fileName(), iniBody);
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        app::siteSettings().load(p);
    }

    // A running program whose first window of that class belongs to the (pretended) process pid.
    void addWindow(const QString& windowClass, int pid) { m_windows.insert(windowClass, pid); }
    const QStringList& windowLookups() const { return m_windowLookups; }
    const QList<int>& endedProcesses() const { return m_endedProcesses; }
    const QList<platform::SystemAction>& systemActions() const { return m_systemActions; }

    app::ScriptedDialogs& dialogs() { return m_dialogs; }
    int haltCode() const { return m_haltCode; }

private:
    QTemporaryDir m_root;
    QString m_programSubfolder;
    app::ScriptedDialogs m_dialogs;
    int m_haltCode = -1;
    bool m_hadConfigHome = false;
    QByteArray m_oldConfigHome;
    QHash<QString, int> m_windows;
    QStringList m_windowLookups;
    QList<int> m_endedProcesses;
    QList<platform::SystemAction> m_systemActions;
};
