#include "app/Codepage1254.h"
#include "app/Error.h"
#include "app/IniFile.h"
#include "app/SiteSettings.h"
#include "platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QByteArray readBytes(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    static void writeBytes(const QString& p, const QByteArray& b)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

private slots:
    void codePageRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Turkish letters take the Latin-1 places of Ð Ý Þ ð ý þ")
            << u"ĞİŞğış"_s << QByteArray("\xD0\xDD\xDE\xF0\xFD\xFE");
        QTest::newRow("letters shared with Latin-1")
            << u"çöüÇÖÜâ"_s << QByteArray("\xE7\xF6\xFC\xC7\xD6\xDC\xE2");
        QTest::newRow("the 0x80 block") << u"€‰Œ"_s << QByteArray("\x80\x89\x8C");
        QTest::newRow("unassigned bytes survive a read and a write")
            << QString(QChar(0x81)) + QChar(0x9D) << QByteArray("\x81\x9D");
        QTest::newRow("plain ASCII") << u"ServerAdi=SQL1"_s << QByteArray("ServerAdi=SQL1");
    }
    void codePageRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(app::toCp1254(text), bytes);
        QCOMPARE(app::fromCp1254(bytes), text);
    }

    void unmappableCharactersBecomeQuestionMarks()
    {
        QCOMPARE(app::toCp1254(u"aÐb€"_s), QByteArray("a?b\x80"));
        QCOMPARE(app::toCp1254(u"日本"_s), QByteArray("??"));
    }

    void turkishValueIsStoredInCodePage1254WithCrLf()
    {
        app::IniFile ini(path(u"tr.ini"_s));
        ini.writeString(u"SERVER"_s, u"ServerAdi"_s, u"ŞİRKET-Ğ"_s);
        ini.writeString(u"SERVER"_s, u"MORDELAN"_s, u"2.1.15"_s);
        QCOMPARE(readBytes(path(u"tr.ini"_s)),
                 QByteArray("[SERVER]\r\nServerAdi=\xDE\xDDRKET-\xD0\r\nMORDELAN=2.1.15\r\n"));
        QCOMPARE(app::IniFile(path(u"tr.ini"_s)).readString(u"server"_s, u"SERVERADI"_s, QString()),
                 u"ŞİRKET-Ğ"_s);
    }

    void readsLikeTheProfileApi_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray file =
            "; comment\n[Server]\n  ServerAdi =  HOST1  \nQuoted=\"  q  \"\n[Other]\nServerAdi=OTHER\n";
        QTest::newRow("section and key without regard to case, value trimmed")
            << file << u"SERVER"_s << u"serveradi"_s << u"HOST1"_s;
        QTest::newRow("enclosing quotes removed, inner blanks kept")
            << file << u"server"_s << u"Quoted"_s << u"  q  "_s;
        QTest::newRow("a key of another section is not seen")
            << file << u"Other"_s << u"Quoted"_s << u"dflt"_s;
        QTest::newRow("missing section gives the default")
            << file << u"NONE"_s << u"ServerAdi"_s << u"dflt"_s;
        QTest::newRow("LF, CR LF and CR all end lines")
            << QByteArray("[A]\rk=1\r\n[B]\nk=2") << u"B"_s << u"k"_s << u"2"_s;
        QTest::newRow("an empty value is not the default")
            << QByteArray("[A]\nk=\n") << u"A"_s << u"k"_s << QString();
        QTest::newRow("lines without = are ignored")
            << QByteArray("[A]\ngarbage\x01\xFF\nk=v\n") << u"A"_s << u"k"_s << u"v"_s;
    }
    void readsLikeTheProfileApi()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(path(u"read.ini"_s), content);
        const QString value = app::IniFile(path(u"read.ini"_s)).readString(section, key, u"dflt"_s);
        QCOMPARE(value, expected);
    }

    void missingFileReadsAsDefault()
    {
        QCOMPARE(app::IniFile(path(u"none.ini"_s)).readString(u"SERVER"_s, u"ServerAdi"_s, QString()),
                 QString());
        QVERIFY(!QFile::exists(path(u"none.ini"_s)));
    }

    void writingKeepsEverythingElse()
    {
        const QByteArray before =
            "; kept comment\n[Other]\nX = 1\n\n[SERVER]\nServerAdi=HOST\nMORDELAN=1.0.0\n\n[Tail]\nY=2\n";
        writeBytes(path(u"keep.ini"_s), before);
        app::IniFile ini(path(u"keep.ini"_s));
        ini.writeString(u"server"_s, u"mordelan"_s, u"1.0.1"_s);
        ini.writeString(u"SERVER"_s, u"TULPEMIR"_s, u"3.0.0"_s);
        QCOMPARE(
            readBytes(path(u"keep.ini"_s)),
            QByteArray(
                "; kept comment\r\n[Other]\r\nX = 1\r\n\r\n[SERVER]\r\nServerAdi=HOST\r\nmordelan=1.0.1\r\n"
                "TULPEMIR=3.0.0\r\n\r\n[Tail]\r\nY=2\r\n"));
        ini.writeString(u"New"_s, u"K"_s, u"V"_s);
        QVERIFY(readBytes(path(u"keep.ini"_s)).endsWith("[Tail]\r\nY=2\r\n[New]\r\nK=V\r\n"));
    }

    // A file saved by an editor with a UTF-8 byte-order mark: its first section is found, its letters read as
    // UTF-8, and a write keeps the mark, the encoding and every other line.
    void byteOrderMarkIsSkippedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("afterWrite");

        QTest::newRow("the first section behind the mark is found")
            << QByteArray("\xEF\xBB\xBF[SERVER]\r\nServerAdi=HOST\r\n") << u"SERVER"_s << u"ServerAdi"_s
            << u"HOST"_s << QByteArray("\xEF\xBB\xBF[SERVER]\r\nServerAdi=HOST\r\nK=\xC5\x9F\r\n");
        QTest::newRow("letters behind the mark are UTF-8 and stay UTF-8")
            << QByteArray("\xEF\xBB\xBF[SERVER]\nFirma=\xC4\xB0zmir\n") << u"server"_s << u"FIRMA"_s
            << u"İzmir"_s << QByteArray("\xEF\xBB\xBF[SERVER]\r\nFirma=\xC4\xB0zmir\r\nK=\xC5\x9F\r\n");
        QTest::newRow("a key on the first line behind the mark")
            << QByteArray("\xEF\xBB\xBF; note\r\n[A]\r\nX=1\r\n") << u"A"_s << u"X"_s << u"1"_s
            << QByteArray("\xEF\xBB\xBF; note\r\n[A]\r\nX=1\r\n[SERVER]\r\nK=\xC5\x9F\r\n");
        QTest::newRow("without a mark the file stays in code page 1254")
            << QByteArray("[SERVER]\r\nFirma=\xDDzmir\r\n") << u"SERVER"_s << u"Firma"_s << u"İzmir"_s
            << QByteArray("[SERVER]\r\nFirma=\xDDzmir\r\nK=\xFE\r\n");
        QTest::newRow("a mark before code page 1254 letters: read as 1254, every line kept")
            << QByteArray("\xEF\xBB\xBF[SERVER]\r\nFirma=\xDDzmir\r\n") << u"SERVER"_s << u"Firma"_s
            << u"İzmir"_s << QByteArray("\xEF\xBB\xBF[SERVER]\r\nFirma=\xDDzmir\r\nK=\xFE\r\n");
        QTest::newRow("a mark, UTF-8 lines, then one in 1254: all of it 1254, every line kept")
            << QByteArray("\xEF\xBB\xBF[A]\r\nX=\xC4\xB0\r\n[SERVER]\r\nFirma=\xDDzmir\r\n") << u"SERVER"_s
            << u"Firma"_s << u"İzmir"_s
            << QByteArray("\xEF\xBB\xBF[A]\r\nX=\xC4\xB0\r\n[SERVER]\r\nFirma=\xDDzmir\r\nK=\xFE\r\n");
        QTest::newRow("a mark before a cut UTF-8 letter at the end: 1254")
            << QByteArray("\xEF\xBB\xBF[SERVER]\r\nFirma=\xDDzmir\r\nY=\xC4") << u"SERVER"_s << u"Firma"_s
            << u"İzmir"_s << QByteArray("\xEF\xBB\xBF[SERVER]\r\nFirma=\xDDzmir\r\nY=\xC4\r\nK=\xFE\r\n");
    }
    void byteOrderMarkIsSkippedAndKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(QByteArray, afterWrite);
        writeBytes(path(u"bom.ini"_s), content);
        app::IniFile ini(path(u"bom.ini"_s));
        QCOMPARE(ini.readString(section, key, u"dflt"_s), expected);
        QVERIFY(ini.sectionExists(section));
        ini.writeString(u"SERVER"_s, u"K"_s, u"ş"_s);
        QCOMPARE(readBytes(path(u"bom.ini"_s)), afterWrite);
        QCOMPARE(ini.readString(section, key, u"dflt"_s), expected);
    }

    // The file is kept between calls, but a change another program makes on disk is seen at the next call,
    // also on a file that had not changed for long.
    void aChangeOnDiskIsSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced by a rename") << u"rename"_s;
        QTest::newRow("rewritten in place, longer") << u"longer"_s;
        QTest::newRow("rewritten in place, the same size") << u"same size"_s;
        QTest::newRow("removed") << u"removed"_s;
    }
    void aChangeOnDiskIsSeen()
    {
        QFETCH(QString, how);
        const QString file = path(u"changed.ini"_s);
        writeBytes(file, "[SERVER]\r\nServerAdi=OLD\r\n");
        // Long unchanged, so that its size and times alone are trusted.
        const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        app::IniFile ini(file);
        QCOMPARE(ini.readString(u"SERVER"_s, u"ServerAdi"_s, QString()), u"OLD"_s);
        QCOMPARE(ini.readString(u"SERVER"_s, u"ServerAdi"_s, QString()), u"OLD"_s);
        QString expected = u"NEW"_s;
        if (how == u"rename"_s) {
            writeBytes(file + u".new"_s, "[SERVER]\r\nServerAdi=NEW\r\n");
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(file + u".new"_s, file));
        } else if (how == u"longer"_s) {
            writeBytes(file, "[SERVER]\r\nServerAdi=NEWER\r\n");
            expected = u"NEWER"_s;
        } else if (how == u"same size"_s) {
            writeBytes(file, "[SERVER]\r\nServerAdi=NEW\r\n");
        } else {
            QVERIFY(QFile::remove(file));
            expected = u"dflt"_s;
        }
        QCOMPARE(ini.readString(u"SERVER"_s, u"ServerAdi"_s, u"dflt"_s), expected);
        QCOMPARE(app::IniFile(file).readString(u"SERVER"_s, u"ServerAdi"_s, u"dflt"_s), expected);
    }

    // A write goes to the file and to what the next call reads, through every name of the file.
    void aWriteIsReadBackThroughAnotherObject()
    {
        const QString file = path(u"shared.ini"_s);
        writeBytes(file, "[SERVER]\r\nServerAdi=OLD\r\nMORDELAN=1.0.0\r\n");
        app::IniFile first(file);
        QCOMPARE(first.readString(u"SERVER"_s, u"MORDELAN"_s, QString()), u"1.0.0"_s);
        app::IniFile(QDir(m_dir.path()).filePath(u"./shared.ini"_s))
            .writeString(u"SERVER"_s, u"MORDELAN"_s, u"1.0.1"_s);
        QCOMPARE(first.readString(u"SERVER"_s, u"MORDELAN"_s, QString()), u"1.0.1"_s);
        QCOMPARE(readBytes(file), QByteArray("[SERVER]\r\nServerAdi=OLD\r\nMORDELAN=1.0.1\r\n"));
    }

    void aFullDiskLeavesTheOldFileWhole()
    {
        const QByteArray before = "[SERVER]\r\nServerAdi=HOST\r\n";
        writeBytes(path(u"crash.ini"_s), before);
        {
            // Long unchanged, so that a kept copy would be trusted.
            QFile f(path(u"crash.ini"_s));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }
        QCOMPARE(app::IniFile(path(u"crash.ini"_s)).readString(u"SERVER"_s, u"ServerAdi"_s, QString()),
                 u"HOST"_s);
        platform::setFileFaultForTesting([](platform::FileStep step, const std::string&) {
            return step == platform::FileStep::Write ? ENOSPC : 0;
        });
        app::IniFile ini(path(u"crash.ini"_s));
        QVERIFY_THROWS_EXCEPTION(app::Error, ini.writeString(u"SERVER"_s, u"ServerAdi"_s, u"NEW"_s));
        platform::setFileFaultForTesting({});
        QCOMPARE(readBytes(path(u"crash.ini"_s)), before);
        // What the next call reads is the file, not the write that failed.
        QCOMPARE(ini.readString(u"SERVER"_s, u"ServerAdi"_s, QString()), u"HOST"_s);
        const QStringList left = QDir(m_dir.path()).entryList({u"crash.ini*"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{u"crash.ini"_s});
    }

    void unwritableFileRaisesATurkishError()
    {
        QDir(m_dir.path()).mkdir(u"dir.ini"_s); // a folder where the file should be
        app::IniFile ini(path(u"dir.ini"_s));
        try {
            ini.writeString(u"SERVER"_s, u"K"_s, u"V"_s);
            QFAIL("write to a folder succeeded");
        } catch (const app::Error& e) {
            QVERIFY2(e.message().contains(u"dosya"_s), qPrintable(e.message()));
        }
    }

    void siteSettingsRefuseAFileOthersCanRead()
    {
        const QString p = path(u"SiteSettings.ini"_s);
        writeBytes(p, "[Site]\nSqlLoginPassword=s3cret\n");
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        app::SiteSettings settings;
        settings.load(p);
        QVERIFY(!settings.has(u"SqlLoginPassword"_s));
        QVERIFY_THROWS_EXCEPTION(app::Error, settings.require(u"SqlLoginPassword"_s));
        QVERIFY(settings.loadError().contains(u"chmod 600"_s));

        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        settings.load(p);
        QCOMPARE(settings.require(u"sqlloginpassword"_s), u"s3cret"_s);
        try {
            settings.require(u"CentralPassword"_s);
            QFAIL("missing setting not reported");
        } catch (const app::Error& e) {
            QVERIFY(e.message().contains(u"CentralPassword"_s) && e.message().contains(p));
        }
    }

    void missingSiteSettingsFileIsNoError()
    {
        app::SiteSettings settings;
        settings.load(path(u"absent.ini"_s));
        QVERIFY(settings.loadError().isEmpty());
        QCOMPARE(settings.value(u"SqlLoginPassword"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
