#include "EnginePreparation.h"

#include "Texts.h"
#include "Zsor.h"

#include "app/Dialogs.h"
#include "app/DownloadCommand.h"
#include "app/ProgramFolder.h"
#include "app/RunAndWait.h"
#include "app/SiteKeys.h"
#include "app/SiteSettings.h"

#include "engine/installation.h"
#include "engine/session.h"

#include "platform/process.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <exception>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct WantedSetting
{
    const char16_t* name;
    const char16_t* text;
};

// In the order they are tuned.
constexpr std::array<WantedSetting, 6> wantedSettings{{
    {u"MAXBUFSIZE", u"32768"},
    {u"MAXFILEHANDLES", u"128"},
    {u"MEMSIZE", u"128"},
    {u"MINBUFSIZE", u"64"},
    {u"SHAREDMEMLOCATION", u"0x5BDE"},
    {u"SHAREDMEMSIZE", u"16384"},
}};

// The hex SHA-256 of a file, read in pieces; empty when it cannot be read.
QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

EnginePreparation::EnginePreparation(Report report) : m_report(std::move(report)) {}

QString EnginePreparation::setupFile()
{
    return app::programFolderFile(u"bde.exe"_s);
}

QString EnginePreparation::engineSettingsKey()
{
    return u"Borland\\Database Engine\\Settings\\System\\INIT"_s;
}

bool EnginePreparation::checkEngine(int32_t& btnConnectTag)
{
    try {
        engine::useConfigurationFromRegistry();
        m_report(texts::engineVersion(engine::Session::engineVersion()));
        return true;
    } catch (const std::exception& e) {
        m_report(texts::engineMissing());
        // An engine whose configuration is there but cannot be used gets its reason reported as well, so the
        // installer is not sent to reinstall an engine that only needs its file mended.
        const QString configuration = engine::Session::configurationFile();
        if (!configuration.isEmpty() && QFileInfo::exists(configuration))
            m_report(texts::caughtError(QString::fromStdString(e.what())));
    }
    if (btnConnectTag == 1)
        offerSetup();
    btnConnectTag = 1;
    return false;
}

void EnginePreparation::offerSetup()
{
    // Without the digest no file can be run, so nothing is fetched either: the reason comes first.
    const std::optional<QString> expected = expectedSetupDigest();
    if (!expected)
        return;
    const QString file = setupFile();
    // A copy that is empty or not the expected one (a download cut short, another program) is offered
    // again, as a missing one is.
    if ((QFileInfo(file).size() == 0 || !setupFileMatches(file, *expected)) &&
        app::confirmYesNo(texts::askDownloadSetup()) == app::DialogButton::Yes) {
        // The host is asked for before anything is removed, so a missing setting leaves the file as it was.
        const QString address = app::siteSettings().require(siteKeys::bdeSetupHost()) + u"/indir/bde.exe"_s;
        QFile::remove(file);
        GetInetFile(address, file);
        // The downloader leaves an empty file behind a refused request, and a wrong file is no better: a
        // download that brought nothing usable leaves nothing, so the next press offers it again.
        const QFileInfo fetched(file);
        if (fetched.exists() && (fetched.size() == 0 || !setupFileMatches(file, *expected))) {
            if (fetched.size() > 0)
                m_report(texts::setupNotVerifiedMismatch(fetched.fileName(), siteKeys::bdeSetupSha256()));
            QFile::remove(file);
            return;
        }
    }
    if (!QFileInfo::exists(file))
        return;
    if (!setupFileMatches(file, *expected)) {
        m_report(texts::setupNotVerifiedMismatch(QFileInfo(file).fileName(), siteKeys::bdeSetupSha256()));
        return;
    }
    if (app::confirmYesNo(texts::askRunSetup()) == app::DialogButton::Yes)
        runSetup(file);
}

// A downloaded program runs only when it is the one the site expects: the digest the site settings give, or
// nothing (with the reason reported) when they give none.
std::optional<QString> EnginePreparation::expectedSetupDigest()
{
    const app::SiteSettings& settings = app::siteSettings();
    if (!settings.loadError().isEmpty()) {
        m_report(texts::caughtError(settings.loadError()));
        return std::nullopt;
    }
    const QString key = siteKeys::bdeSetupSha256();
    const QString expected = settings.value(key).trimmed();
    if (!settings.has(key) || expected.isEmpty()) {
        m_report(texts::setupNotVerifiedNoSetting(QFileInfo(setupFile()).fileName(), key, settings.path()));
        return std::nullopt;
    }
    return expected;
}

bool EnginePreparation::setupFileMatches(const QString& file, const QString& expected)
{
    if (!QFileInfo::exists(file))
        return false;
    const QString actual = sha256Of(file);
    return !actual.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
}

void EnginePreparation::runSetup(const QString& file)
{
    // A downloaded file is not executable here until it is made so; only the verified file ever is.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The result is not used: whether the engine came is seen at the next press.
    RunAndWait(u"\""_s + file + u"\""_s, platform::showStateShow);
}

void EnginePreparation::tuneEngineSettings()
{
    const QString key = engineSettingsKey();
    if (!RegKeyExists(key))
        return;
    for (const WantedSetting& setting : wantedSettings) {
        const QString name = QString::fromUtf16(setting.name);
        const QString wanted = QString::fromUtf16(setting.text);
        if (RegReadString(key, name) != wanted)
            RegWriteString(key, name, wanted);
    }
}

void EnginePreparation::installClientLibrary() {}

bool EnginePreparation::GetInetFile(const QString& Url, const QString& FileName)
{
    // Written only when missing; a failure here is not the download's and reaches the caller.
    app::writeCarriedProgram(u"WGET.EXE"_s, u"WGET.EXE"_s);
    try {
        // There is no URL cache to clear here: the downloader keeps none.
        return RunAndWait(downloaderCommandLine(Url, FileName, u"-Y off"_s), platform::showStateShow) == 0;
    } catch (const std::exception&) {
        m_report(texts::downloadFailed(QFileInfo(FileName).fileName()));
        return false;
    }
}
