#pragma once

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "platform/programfolder.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh site for one test: its own program folder, registry root and system temporary folder, and dialogs
// answered by the test. Restores everything when it goes.
class TestSite
{
public:
    TestSite()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("program"));
        QDir(m_root.path()).mkpath(QStringLiteral("registry"));
        QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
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
    }
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString programFolder() const { return path(QStringLiteral("program")); }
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

    app::ScriptedDialogs& dialogs() { return m_dialogs; }
    int haltCode() const { return m_haltCode; }

private:
    QTemporaryDir m_root;
    app::ScriptedDialogs m_dialogs;
    int m_haltCode = -1;
};
