#pragma once

#include <QString>

#include <chrono>

// How long the downloader waits for the next bytes of an answer before it gives the try up ("-T"). The
// updater's HTTP client waits as long.
inline constexpr std::chrono::seconds downloaderReadTimeout{10};

// The floor below which every transfer of both programs is given up: less than this many bytes a second,
// on average over the period, as a trickling server sends. The downloader's launcher applies the same
// numbers around the downloader (environment VELKA_FLOOR_BYTES_PER_SECOND and VELKA_FLOOR_SECONDS override
// them, for tests).
inline constexpr qint64 transferFloorBytesPerSecond = 1024;
inline constexpr std::chrono::seconds transferFloorPeriod{60};

// The downloader's command line: the address unchanged, the target file quoted, 20 tries, the read time-out
// above, time-stamping, and the proxy switch ("-Y on" / "-Y off") last.
QString downloaderCommandLine(const QString& url, const QString& fileName, const QString& proxySwitch);
