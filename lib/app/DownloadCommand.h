#pragma once

#include <QString>

#include <chrono>

// How long the downloader waits for the next bytes of an answer before it gives the try up ("-T"). The
// updater's HTTP client waits as long.
inline constexpr std::chrono::seconds downloaderReadTimeout{10};

// The downloader's command line: the address unchanged, the target file quoted, 20 tries, the read time-out
// above, time-stamping, and the proxy switch ("-Y on" / "-Y off") last.
QString downloaderCommandLine(const QString& url, const QString& fileName, const QString& proxySwitch);
