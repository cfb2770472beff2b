#pragma once

// Fixtures of the tests that fill module tables and install from them: the dealer edition's module names,
// module archives written by the project's RAR writer, files with their folders, and a watchdog for modal
// forms.

#include "rarwriter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

inline const QStringList dealerModuleNames{
    QStringLiteral("GUNCELVELKA"), QStringLiteral("VELKAMIRDUSE"), QStringLiteral("MORDELAN"),
    QStringLiteral("TULPEMIR"),    QStringLiteral("FUNDEL"),       QStringLiteral("NUBDA"),
    QStringLiteral("BOSTRAK"),     QStringLiteral("MUHAJEV"),      QStringLiteral("PAKTU"),
    QStringLiteral("RIMSEL"),      QStringLiteral("FIRMJEVVJ"),    QStringLiteral("DEVIRVELKA")};

inline QByteArray archive(const std::vector<rar::Entry>& entries, const rar::Damage& damage = {})
{
    const std::string bytes = rar::archiveBytes(entries, damage);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A module archive holding just its program file.
inline QByteArray programArchive(const QString& moduleName, const QByteArray& bytes)
{
    return archive(
        {{.name = (moduleName + QStringLiteral(".exe")).toStdString(), .data = bytes.toStdString()}});
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file, creating its folders.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Closes a modal form still open after 20 s, so that a broken run fails instead of hanging.
class ModalWatchdog : public QObject
{
public:
    ModalWatchdog()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_fired = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        m_timer.start(20000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};
