#pragma once

// A site with an installed engine and a fresh embedded SQL Server "SQLHOST" (sa's password "sa-pw-3"), the
// site settings with the product login's and the rights administrator's passwords, and ways to read back what
// the wizard made: the catalogue's columns and keys, the logins, rows as sa.

#include "TestSite.h"
#include "genel.h"

#include "engine/admin.h"
#include "engine/database.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>

class CompanySite
{
public:
    static inline const QString serverName = QStringLiteral("SQLHOST");
    static inline const QString saPassword = QStringLiteral("sa-pw-3");
    static inline const QString loginPassword = QStringLiteral("login-pw-7");
    static inline const QString adminPassword = QStringLiteral("admin-pw-5");
    static inline const QStringList roles{QStringLiteral("sysadmin"),     QStringLiteral("diskadmin"),
                                          QStringLiteral("dbcreator"),    QStringLiteral("securityadmin"),
                                          QStringLiteral("serveradmin"),  QStringLiteral("setupadmin"),
                                          QStringLiteral("processadmin"), QStringLiteral("bulkadmin")};

    explicit CompanySite(int editionRow = 3)
    {
        edition() = EditionRecord();
        SelectEdition(editionRow);
        QDir().mkpath(m_site.path(QStringLiteral("engine")));
        const QString config = m_site.path(QStringLiteral("engine/engine.cfg"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:SQLHOST]\nBackend=embedded\n");
        file.close();
        // Installed as the wizard finds an engine: through the registry value that names its configuration.
        platform::Registry registry(platform::Hive::LocalMachine);
        if (registry.openKey("\\SOFTWARE\\Borland\\Database Engine", true))
            registry.writeString("CONFIGFILE01", config.toStdString());
        engine::Session::setConfigurationFile(config);
        engine::admin::createServer(serverName, saPassword);
        writeSettings("SqlLoginPassword=" + loginPassword.toUtf8() +
                      "\r\nRightsAdminPassword=" + adminPassword.toUtf8() + "\r\n");
    }
    ~CompanySite() { engine::Session::setConfigurationFile(QString()); }
    CompanySite(const CompanySite&) = delete;
    CompanySite& operator=(const CompanySite&) = delete;

    TestSite& site() { return m_site; }
    void writeSettings(const QByteArray& lines) { m_site.writeSiteSettings("[Site]\r\n" + lines); }

    engine::embedded::EmbeddedServer server() const
    {
        return *engine::embedded::EmbeddedServer::find(m_site.path(QStringLiteral("engine/data")),
                                                       serverName);
    }
    // Runs one batch as sa in the database (master included).
    static engine::admin::ResultTable sql(const QString& database, const QString& batch)
    {
        return engine::admin::execute(serverName, database, batch);
    }
    static QVariant value(const QString& database, const QString& select)
    {
        const engine::admin::ResultTable result = sql(database, select);
        return result.rows.isEmpty() ? QVariant() : result.rows.first().value(0);
    }

    std::optional<engine::tsql::CatalogueTable> table(const QString& database, const QString& name) const
    {
        const QString file = server().databaseFile(database);
        if (file.isEmpty())
            return std::nullopt;
        return engine::tsql::Catalogue(engine::embedded::SqliteDb::open(file, false)).table(name);
    }
    // Each column as "NAME type(length)", with " IDENTITY(seed, step)" and " NOT NULL" where they apply.
    QStringList columns(const QString& database, const QString& name) const
    {
        QStringList list;
        if (const auto found = table(database, name)) {
            for (const engine::tsql::CatalogueColumn& column : found->columns) {
                QString text = column.name + QLatin1Char(' ') + engine::tsql::typeName(column.type.type);
                if (column.type.precision >= 0)
                    text += QStringLiteral("(%1,%2)").arg(column.type.precision).arg(column.type.scale);
                else if (column.type.length >= 0)
                    text += QStringLiteral("(%1)").arg(column.type.length);
                if (column.identity)
                    text +=
                        QStringLiteral(" IDENTITY(%1, %2)").arg(column.identitySeed).arg(column.identityStep);
                if (column.notNull)
                    text += QStringLiteral(" NOT NULL");
                list.append(text);
            }
        }
        return list;
    }
    // Each key and index as "KIND NAME (COLUMNS)": PK, UQ (constraints), UX (unique index), IX.
    QStringList keys(const QString& database, const QString& name) const
    {
        QStringList list;
        if (const auto found = table(database, name)) {
            for (const engine::tsql::CatalogueKey& key : found->keys)
                list.append(QStringLiteral("%1 %2 (%3)")
                                .arg(key.kind, key.name, key.columns.join(QStringLiteral(", "))));
        }
        return list;
    }
    // The columns that have a default.
    QStringList defaults(const QString& database, const QString& name) const
    {
        QStringList list;
        if (const auto found = table(database, name)) {
            for (const engine::tsql::CatalogueColumn& column : found->columns) {
                if (!column.defaultSql.isEmpty())
                    list.append(column.name);
            }
        }
        return list;
    }

    // Whether the product login connects to the database with the site's password, as the updater does.
    static bool productLoginConnects(const QString& database, const QString& password = loginPassword)
    {
        engine::Database db;
        db.setConnectionName(QStringLiteral("updater-check"));
        db.setDriverName(QStringLiteral("MSSQL"));
        db.params() = QStringList{
            QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("DATABASE NAME=") + database,
            QStringLiteral("USER NAME=KARVEXA"), QStringLiteral("PASSWORD=") + password};
        try {
            db.open();
            return true;
        } catch (const engine::EngineError&) {
            return false;
        }
    }

    // The lines the login step reports for a login it creates.
    static QStringList newLoginLines()
    {
        return QStringList{QStringLiteral("Sql Kullanıcısı Açıldı :KARVEXA")} + roleLines();
    }
    static QStringList existingLoginLines()
    {
        return QStringList{QStringLiteral("Sql Kullanıcısı Mevcut :KARVEXA")} + roleLines();
    }
    static QStringList roleLines()
    {
        QStringList lines;
        for (const QString& role : roles)
            lines.append(QStringLiteral("KARVEXA kullanıcısına %1 rolü verildi").arg(role));
        return lines;
    }
    // One line per module of the edition, in order.
    static QStringList moduleLines()
    {
        QStringList lines;
        for (int j = 1; j <= edition().ModuleCount; ++j)
            lines.append(edition().ModuleNames.at(std::size_t(j)) + QStringLiteral(" tablosu oluşturuldu."));
        return lines;
    }
    static bool mentionsAPassword(const QStringList& report)
    {
        for (const QString& line : report) {
            if (line.contains(loginPassword) || line.contains(adminPassword) || line.contains(saPassword))
                return true;
        }
        return false;
    }

private:
    TestSite m_site;
};
