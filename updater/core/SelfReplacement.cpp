#include "SelfReplacement.h"

#include "app/ProgramFolder.h"

#include "app/Error.h"
#include "platform/nextlogon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

// Single quotes keep every character of a path literal for the shell; a quote itself is closed, escaped,
// reopened.
QString shellQuoted(const QString& path)
{
    QString out = path;
    out.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + out + u'\'';
}

} // namespace

QString guncelBatText(const QString& programFolder, const QString& updaterModuleName)
{
    const QString oldFile = programFolder + u"\\"_s + updaterModuleName + u".exe"_s;
    const QString newFile = programFolder + u"\\TEMP\\"_s + updaterModuleName + u".exe"_s;
    return u"echo off \r\n"_s + u"Attrib -R -A -S -H "_s + quoted(oldFile) + u"\r\n"_s +
           u"Attrib -R -A -S -H "_s + quoted(newFile) + u"\r\n"_s + u"move "_s + quoted(newFile) + u' ' +
           quoted(oldFile) + u"\r\n"_s + u"exit\r\n"_s;
}

QString guncelShText(const QString& oldFile, const QString& newFile)
{
    // The lines mirror the batch: clear the write protection of both files, move the new one over the old
    // one.
    return u"#!/bin/sh\n"_s + u"chmod u+w "_s + shellQuoted(oldFile) + u" 2>/dev/null\n"_s + u"chmod u+w "_s +
           shellQuoted(newFile) + u" 2>/dev/null\n"_s + u"mv -f "_s + shellQuoted(newFile) + u' ' +
           shellQuoted(oldFile) + u"\n"_s + u"exit\n"_s;
}

QString runningProgramFile()
{
    return programFolder() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString writeReplacementScript(const QString& programFolder, const QString& updaterModuleName,
                               const QString& newProgramFile)
{
#ifdef Q_OS_WIN
    Q_UNUSED(newProgramFile);
    const QString path = programFolder + u"/Guncel.bat"_s;
    const QByteArray bytes = guncelBatText(programFolder, updaterModuleName).toLatin1();
#else
    Q_UNUSED(updaterModuleName);
    const QString path = programFolder + u"/Guncel.sh"_s;
    const QByteArray bytes = guncelShText(runningProgramFile(), newProgramFile).toUtf8();
#endif
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw app::Error(u"'%1' dosyası yazılamıyor: %2"_s.arg(path, file.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString replacementEntryName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void scheduleReplacementAtNextLogon(const QString& scriptPath)
{
    platform::scheduleAtNextLogon(replacementEntryName().toStdString(), scriptPath.toStdString());
}
