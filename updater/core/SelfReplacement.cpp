#include "SelfReplacement.h"

#include "app/ProgramFolder.h"

#include "ModuleFiles.h"
#include "Texts.h"

#include "app/Error.h"
#include "app/IniFile.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/nextlogon.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>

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

QString guncelShText(const QString& oldFile, const QString& newFile, const QString& digest)
{
    // The lines follow the batch: clear the write protection of both files, move the new one over the old
    // one. The new file is first taken beside the old one and checked there, so that only exactly the file
    // that was scheduled replaces the program; anything else (stale, cut short, missing) leaves it as it is.
    const QString staged = shellQuoted(oldFile + u".yeni"_s);
    return u"#!/bin/sh\n"_s + u"chmod u+w "_s + shellQuoted(oldFile) + u" 2>/dev/null\n"_s + u"chmod u+w "_s +
           shellQuoted(newFile) + u" 2>/dev/null\n"_s + u"mv -f "_s + shellQuoted(newFile) + u' ' + staged +
           u" || exit 1\n"_s + u"if [ \"$(sha256sum < "_s + staged + u" | cut -c1-64)\" != '"_s + digest +
           u"' ]; then rm -f "_s + staged + u"; exit 1; fi\n"_s + u"sync -- "_s + staged + u"\n"_s +
           u"mv -f "_s + staged + u' ' + shellQuoted(oldFile) + u" || exit 1\n"_s + u"sync -- "_s +
           shellQuoted(QFileInfo(oldFile).path()) + u"\n"_s + u"exit\n"_s;
}

namespace {

void writeWhole(const QString& path, const QByteArray& bytes, unsigned mode)
{
    try {
        platform::writeFileAtomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                                      mode, platform::ExistingFile::Replace);
    } catch (const platform::Error& e) {
        throw app::Error(texts::fileNotWritten().arg(path, QString::fromStdString(e.what())));
    }
}

QString pendingRecordPath(const QString& programFolder)
{
    return programFolder + u"/Guncel.pending"_s;
}

struct PendingReplacement
{
    QString version;
    QString digest;
};

std::optional<PendingReplacement> readPending(const QString& programFolder)
{
    QFile file(pendingRecordPath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() < 2 || lines[1].size() != 64)
        return std::nullopt;
    return PendingReplacement{lines[0], lines[1]};
}

bool logonEntryPending()
{
    return QFile::exists(
        QString::fromStdString(platform::nextLogonEntryPath(replacementEntryName().toStdString())));
}

} // namespace

QString writeReplacementScript(const QString& programFolder, const QString& updaterModuleName,
                               const QString& newProgramFile, const QString& digest)
{
    const bool batch = platform::logonScriptKind() == platform::LogonScript::Batch;
    const QString path = programFolder + (batch ? u"/Guncel.bat"_s : u"/Guncel.sh"_s);
    const QByteArray bytes = batch ? guncelBatText(programFolder, updaterModuleName).toLatin1()
                                   : guncelShText(runningProgramFile(), newProgramFile, digest).toUtf8();
    writeWhole(path, bytes, 0700);
    return path;
}

void writePendingReplacement(const QString& programFolder, const QString& version, const QString& digest)
{
    writeWhole(pendingRecordPath(programFolder), (version + u'\n' + digest + u'\n').toUtf8(), 0644);
}

QString pendingUpdaterVersion(const QString& programFolder, const QString& newProgramFile)
{
    const std::optional<PendingReplacement> pending = readPending(programFolder);
    if (!pending || !logonEntryPending() || fileDigest(newProgramFile) != pending->digest)
        return {};
    return pending->version;
}

bool settlePendingReplacement(const QString& programFolder, const QString& iniFile, const QString& moduleName)
{
    const std::optional<PendingReplacement> pending = readPending(programFolder);
    if (!pending) {
        QFile::remove(pendingRecordPath(programFolder)); // unreadable: it can decide nothing
        return false;
    }
    if (fileDigest(runningProgramFile()) == pending->digest) {
        app::IniFile(iniFile).writeString(u"SERVER"_s, moduleName, pending->version);
        QFile::remove(pendingRecordPath(programFolder));
        return true;
    }
    // The logon came and the program is not the new one: the replacement did not happen, and the ini still
    // holds the old version, so the update is offered again.
    if (!logonEntryPending())
        QFile::remove(pendingRecordPath(programFolder));
    return false;
}

QString replacementEntryName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void scheduleReplacementAtNextLogon(const QString& scriptPath)
{
    platform::scheduleAtNextLogon(replacementEntryName().toStdString(), scriptPath.toStdString());
}
