#pragma once

#include "engine/session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

// A temporary engine whose server LITE is reached through the ODBC driver manager and the SQLite ODBC
// driver, registered in an odbcinst.ini of the test's own (nothing global is read or written); its database
// is the SQLite file lite.db, empty until a test creates its tables. FreeTDS's driver is registered too.
// Driver paths come from the build.
class OdbcFixture
{
public:
    static constexpr const char* sqliteDriver = "VelkaTestSQLite";
    static constexpr const char* tdsDriver = "VelkaTestTDS";

    explicit OdbcFixture(const QByteArray& extraConfig = {})
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(registerDrivers());
        writeConfig(
            QByteArray("[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:LITE]\nBackend=odbc\nDriver=") +
            sqliteDriver + "\nLoginTimeout=5\nQueryTimeout=60\n\n" + extraConfig);
        m_ready = true;
    }
    ~OdbcFixture() { engine::Session::setConfigurationFile(QString()); }

    bool ready() const { return m_ready; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return path(QStringLiteral("lite.db")); }

    void writeConfig(const QByteArray& content)
    {
        const QString config = path(QStringLiteral("engine.cfg"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        engine::Session::setConfigurationFile(QString());
        engine::Session::setConfigurationFile(config);
    }

    // Parameter lines as the updater binds its local connection, on server LITE.
    QStringList params() const
    {
        return {QStringLiteral("SERVER NAME=LITE"),  QStringLiteral("DATABASE NAME=") + databasePath(),
                QStringLiteral("USER NAME=KARVEXA"), QStringLiteral("PASSWORD=pw"),
                QStringLiteral("BLOB SIZE=8192"),    QStringLiteral("BLOBS TO CACHE=16")};
    }

private:
    // The driver manager reads the place of its driver list once per process, so the list lives as long as
    // the process does.
    static bool registerDrivers()
    {
        static QTemporaryDir registry;
        static const bool written = [] {
            QFile drivers(registry.filePath(QStringLiteral("odbcinst.ini")));
            if (!registry.isValid() || !drivers.open(QIODevice::WriteOnly))
                return false;
            drivers.write(QByteArray("[") + sqliteDriver + "]\nDriver=" VELKA_SQLITE_ODBC_DRIVER "\n\n[" +
                          tdsDriver + "]\nDriver=" VELKA_TDS_ODBC_DRIVER "\n");
            drivers.close();
            QFile(registry.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
            qputenv("ODBCSYSINI", registry.path().toLocal8Bit());
            qputenv("ODBCINSTINI", "odbcinst.ini");
            qputenv("ODBCINI", registry.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
            // SQLite's driver has no wide calls: the driver manager converts the engine's UTF-16 for it into
            // the locale's character set, which is UTF-8 where the programs run but may be ASCII in a test
            // run.
            std::setlocale(LC_CTYPE, "C.UTF-8");
            return true;
        }();
        return written;
    }

    QTemporaryDir m_dir;
    bool m_ready = false;
};
