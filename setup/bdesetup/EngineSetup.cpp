#include "EngineSetup.h"

#include "engine/admin.h"
#include "engine/config.h"
#include "engine/installation.h"
#include "engine/session.h"

#include "platform/atomicfile.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace enginesetup {

namespace {

QString configurationFileName()
{
    return u"engine.cfg"_s;
}

// The engine's own settings key, with its stock values; the setup wizard tunes them.
void writeStockSettings()
{
    platform::Registry registry(platform::Hive::LocalMachine);
    const std::string key = "\\SOFTWARE\\Borland\\Database Engine\\Settings\\System\\INIT";
    if (registry.keyExists(key))
        return;
    registry.openKey(key, true);
    registry.writeString("MAXBUFSIZE", "2048");
    registry.writeString("MAXFILEHANDLES", "48");
    registry.writeString("MEMSIZE", "16");
    registry.writeString("MINBUFSIZE", "128");
    registry.writeString("SHAREDMEMLOCATION", "");
    registry.writeString("SHAREDMEMSIZE", "2048");
}

} // namespace

QString engineFolder(const QString& programFolder)
{
    return programFolder + u"/BDE"_s;
}

QString installEngine(const QString& folder)
{
    const QString existing = engine::configurationFileFromRegistry();
    if (!existing.isEmpty() && QFileInfo::exists(existing)) {
        // Raises with the file and line when the configuration is damaged: it is the site's, so it stays.
        engine::EngineConfig::load(existing);
        writeStockSettings();
        return existing;
    }
    const QString file = folder + u"/"_s + configurationFileName();
    platform::createFolders(folder.toStdString());
    platform::writeFileAtomically(file.toStdString(), "[Engine]\nVersion=1280\nDataRoot=data\n", 0600,
                                  platform::ExistingFile::Keep);
    const engine::EngineConfig config = engine::EngineConfig::load(file);
    platform::createFolders(config.dataRoot().toStdString());

    platform::Registry registry(platform::Hive::LocalMachine);
    registry.openKey(engine::installationKey().toStdString(), true);
    registry.writeString(engine::configurationValueName().toStdString(), file.toStdString());
    writeStockSettings();
    return file;
}

bool hasServer(const QString& configurationFile)
{
    const QDir root(engine::EngineConfig::load(configurationFile).dataRoot());
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(root.filePath(entry) + u"/master.db"_s))
            return true;
    }
    return false;
}

void createServer(const QString& configurationFile, const QString& serverName, const QString& saPassword)
{
    engine::Session::setConfigurationFile(configurationFile);
    engine::admin::createServer(serverName, saPassword);
}

} // namespace enginesetup
