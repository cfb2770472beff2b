#pragma once

#include <QString>

// The downloader's command line: the address unchanged, the target file quoted, 20 tries, a read time-out of
// 10 seconds, time-stamping, and the proxy switch ("-Y on" / "-Y off") last.
QString downloaderCommandLine(const QString& url, const QString& fileName, const QString& proxySwitch);
