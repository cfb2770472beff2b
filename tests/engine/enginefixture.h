#pragma once

#include "engine/admin.h"
#include "engine/session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A temporary engine: configuration file, data root and server SRV1 with the database
// FIRMADB, the login KARVEXA and the module table MODUL1.
class EngineFixture
{
public:
    static constexpr const char* saPassword = "sa-secret-1";
    static constexpr const char* loginPassword = "Karvexa-pw-2";

    EngineFixture()
    {
        QVERIFY(m_dir.isValid());
        writeConfig(baseConfig());
        engine::admin::createServer(QStringLiteral("SRV1"), QString::fromLatin1(saPassword));
        engine::admin::createDatabase(QStringLiteral("SRV1"), QStringLiteral("FIRMADB"));
        engine::admin::createDatabase(QStringLiteral("SRV1"), QStringLiteral("ECZDB"));
        engine::admin::addLogin(QStringLiteral("SRV1"), QStringLiteral("KARVEXA"),
                                QString::fromLatin1(loginPassword));
        engine::admin::execute(
            QStringLiteral("SRV1"), QStringLiteral("FIRMADB"),
            QStringLiteral("CREATE TABLE MODUL1 (VERSION varchar(10) primary key not null, "
                           "TARIH datetime, DATA image)"));
        m_ready = true;
    }
    ~EngineFixture() { engine::Session::setConfigurationFile(QString()); }

    bool ready() const { return m_ready; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString configPath() const { return path(QStringLiteral("engine.cfg")); }

    static QByteArray baseConfig()
    {
        return "; test engine\n"
               "[Engine]\n"
               "Version=1280\n"
               "DataRoot=data\n"
               "\n"
               "[Server:SRV1]\n"
               "Backend=embedded\n"
               "\n"
               "[Server:FRESH]\n"
               "SaPassword=fresh-sa-pw\n"
               "\n"
               "[Server:REMOTE]\n"
               "Backend=odbc\n"
               "Driver=VelkaNoSuchDriver\n"
               "\n"
               "[Alias:ZORV_TIC1]\n"
               "Driver=MSSQL\n"
               "Param=USER NAME=KARVEXA\n"
               "Param=SERVER NAME=SRV1\n"
               "Param=DATABASE NAME=FIRMADB\n"
               "Param=PASSWORD=wrong\n"
               "\n"
               "[Alias:IBALIAS]\n"
               "Driver=INTRBASE\n"
               "Server=SRV1\n"
               "Database=FIRMADB\n"
               "Param=USER NAME=KARVEXA\n"
               "\n"
               "[Alias:ECZ]\n"
               "Driver=PARADOX\n"
               "Server=srv1\n"
               "Database=eczdb\n";
    }

    void writeConfig(const QByteArray& content)
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // A fresh path each time, so the session forgets connections made from the old file.
        engine::Session::setConfigurationFile(QString());
        engine::Session::setConfigurationFile(configPath());
    }

    // Parameter lines as the updater binds its local connection.
    static QStringList localParams(const QString& server, const QString& database, const QString& user,
                                   const QString& password)
    {
        return {QStringLiteral("SERVER NAME=") + server, QStringLiteral("DATABASE NAME=") + database,
                QStringLiteral("USER NAME=") + user,     QStringLiteral("PASSWORD=") + password,
                QStringLiteral("BLOB SIZE=8192"),        QStringLiteral("BLOBS TO CACHE=16")};
    }
    static QStringList goodParams()
    {
        return localParams(QStringLiteral("SRV1"), QStringLiteral("FIRMADB"), QStringLiteral("KARVEXA"),
                           QString::fromLatin1(loginPassword));
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};
