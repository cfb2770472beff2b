#include "app/DownloadCommand.h"

using namespace Qt::StringLiterals;

QString downloaderCommandLine(const QString& url, const QString& fileName, const QString& proxySwitch)
{
    return u"wget.exe "_s + url + u" -O "_s + u"\""_s + fileName + u"\""_s + u" -t20 -T"_s +
           QString::number(downloaderReadTimeout.count()) + u" -N "_s + proxySwitch;
}
