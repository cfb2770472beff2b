#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the connection step does before it connects: checks that the database engine answers (offering to
// download and run the engine's set-up program when it does not), tunes six of the engine's settings, and
// provides the client library. Lines go to the wizard's report.
class EnginePreparation
{
public:
    using Report = std::function<void(const QString&)>;
    explicit EnginePreparation(Report report);

    // True when the engine answers (its version is reported). Otherwise reports the engine missing and, from
    // the second failing press on (btnConnectTag 1), offers the download when no usable set-up file is there
    // (none, an empty one, or one whose digest is not the site's) and the run of a file with the site's
    // digest; then sets the tag to 1 and returns false. Without the digest setting only that is reported.
    bool checkEngine(int32_t& btnConnectTag);
    // Rewrites those of the six settings whose text differs from the wanted one; silent.
    void tuneEngineSettings();
    // The client library the connection needs. Nothing to write here: the embedded backend needs no library
    // and the server backend uses the system's driver.
    void installClientLibrary();

    // Fetches Url into FileName with the carried downloader; true when the downloader ran. Whether the file
    // arrived is for the caller to judge. A downloader that cannot be written raises.
    bool GetInetFile(const QString& Url, const QString& FileName);

    // The set-up file: the program folder + "bde.exe".
    static QString setupFile();
    // The registry key of the engine's own settings, below "SOFTWARE\".
    static QString engineSettingsKey();

private:
    void offerSetup();
    std::optional<QString> expectedSetupDigest();
    static bool setupFileMatches(const QString& file, const QString& expected);
    void runSetup(const QString& file);

    Report m_report;
};
