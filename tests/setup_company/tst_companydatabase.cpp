// The creation of the company database, the product login and the tables, driven on the wizard's connection
// as the installer's login typed it.

#include "CompanyDatabase.h"
#include "companyfixture.h"
#include "editiontables.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestCompanyDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanySite> m_site;
    std::unique_ptr<engine::Database> m_db;
    std::unique_ptr<CompanyDatabase> m_step;
    QStringList m_report;

    void newSite(int row = 3)
    {
        m_step.reset();
        m_db.reset();
        m_site.reset();
        m_site = std::make_unique<CompanySite>(row);
    }
    // The wizard's connection: no database name, so the login's default database.
    CompanyDatabase& connectAs(const QString& user, const QString& password)
    {
        m_step.reset();
        m_db = std::make_unique<engine::Database>();
        m_db->setConnectionName(u"Zorvfirmalar_xxx"_s);
        m_db->setDriverName(u"MSSQL"_s);
        m_db->params() = QStringList{u"SERVER NAME="_s + CompanySite::serverName, u"USER NAME="_s + user,
                                     u"PASSWORD="_s + password, u"LANGDRIVER="_s, u"DATE MODE=1"_s};
        m_db->open();
        m_step = std::make_unique<CompanyDatabase>(m_db.get(),
                                                   [this](const QString& line) { m_report.append(line); });
        return *m_step;
    }
    CompanyDatabase& connectAsSa() { return connectAs(u"sa"_s, CompanySite::saPassword); }
    static void sql(const QString& database, const QString& batch) { CompanySite::sql(database, batch); }
    static int count(const QString& database, const QString& table)
    {
        return CompanySite::value(database, u"SELECT count(*) FROM %1"_s.arg(table)).toInt();
    }

private slots:
    void init()
    {
        m_report.clear();
        newSite();
    }
    void cleanup()
    {
        m_step.reset();
        m_db.reset();
        m_site.reset();
    }

    // On an empty server: the login lines, then one line per module; nothing for the database or FIRMALAR.
    void aFirstRunCreatesEverything()
    {
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report, CompanySite::newLoginLines() + CompanySite::moduleLines());
        QVERIFY(!CompanySite::mentionsAPassword(m_report));

        QVERIFY(m_site->server().database(u"FIRMAVELKA"_s));
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"FIRMALAR"_s), (QStringList{u"FIRMA_ADI varchar(18)"_s,
                                                                               u"YILI varchar(4)"_s,
                                                                               u"UNVANI varchar(254)"_s,
                                                                               u"ALIASADI varchar(22)"_s,
                                                                               u"TEL_NO1 varchar(17)"_s,
                                                                               u"TEL_NO2 varchar(17)"_s,
                                                                               u"FAKS varchar(17)"_s,
                                                                               u"ADRES1 varchar(35)"_s,
                                                                               u"ADRES2 varchar(35)"_s,
                                                                               u"SEMT varchar(35)"_s,
                                                                               u"ILI varchar(35)"_s,
                                                                               u"SEVIYE varchar(1)"_s,
                                                                               u"MUAVIN_HANE smallint"_s,
                                                                               u"TALI_HANE smallint"_s,
                                                                               u"DETAY_HANE smallint"_s,
                                                                               u"FIS_TIP varchar(1)"_s,
                                                                               u"TAHSILNO float"_s,
                                                                               u"TEDIYENO float"_s,
                                                                               u"MAHSUPNO float"_s,
                                                                               u"ORTAKNO float"_s,
                                                                               u"OZELNO float"_s,
                                                                               u"AB7 varchar(1)"_s,
                                                                               u"AYRAC varchar(1)"_s,
                                                                               u"ALFADURUM varchar(1)"_s,
                                                                               u"DATABASE_NAME varchar(80)"_s,
                                                                               u"FIRMA_ID varchar(15)"_s,
                                                                               u"FIRMA_NO char(1)"_s}));
        QCOMPARE(m_site->keys(u"FIRMAVELKA"_s, u"FIRMALAR"_s),
                 (QStringList{u"UX FIRMALAR0 (FIRMA_ADI, YILI)"_s, u"IX FIRMALAR1 (ALIASADI)"_s}));
        for (int j = 1; j <= 12; ++j) {
            const QString name = edition().ModuleNames.at(std::size_t(j));
            QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, name),
                     (QStringList{u"VERSION varchar(10) NOT NULL"_s, u"TARIH datetime"_s, u"DATA image"_s}));
            QCOMPARE(m_site->keys(u"FIRMAVELKA"_s, name), QStringList{u"PK PK_%1 (VERSION)"_s.arg(name)});
            QCOMPARE(count(u"FIRMAVELKA"_s, name), 0);
        }

        const auto login = m_site->server().login(u"KARVEXA"_s);
        QVERIFY(login);
        QCOMPARE(login->defaultDatabase, u"master"_s);
        // Turkish, by its name or its alias: the server's language 22.
        const auto language = engine::embedded::findLanguage(login->language);
        QVERIFY2(language && language->langid == 22, qPrintable(login->language));
        for (const QString& role : CompanySite::roles)
            QVERIFY2(login->roles & engine::embedded::serverRoleByName(role), qPrintable(role));
        QVERIFY(CompanySite::productLoginConnects(u"FIRMAVELKA"_s));
    }

    // Again on the same server: the existing login keeps its password, and nothing is made or emptied twice.
    void aSecondRunFindsWhatExists()
    {
        connectAsSa().CreateCompanyDatabase();
        sql(u"FIRMAVELKA"_s, u"INSERT INTO MORDELAN (VERSION) VALUES ('1.0.0')"_s);
        m_site->writeSettings("SqlLoginPassword=another-pw\r\n");
        m_report.clear();
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report, CompanySite::existingLoginLines() + CompanySite::moduleLines());
        QVERIFY(CompanySite::productLoginConnects(u"FIRMAVELKA"_s));
        QVERIFY(!CompanySite::productLoginConnects(u"FIRMAVELKA"_s, u"another-pw"_s));
        QCOMPARE(count(u"FIRMAVELKA"_s, u"MORDELAN"_s), 1);
    }

    // The database made by hand, with one module table of its own: only what is missing is made.
    void aDatabaseMadeByHandGetsWhatIsMissing()
    {
        engine::admin::createDatabase(CompanySite::serverName, u"FIRMAVELKA"_s);
        sql(u"FIRMAVELKA"_s, u"CREATE TABLE TULPEMIR (VERSION varchar(12) NOT NULL)"_s);
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report, CompanySite::newLoginLines() + CompanySite::moduleLines());
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"TULPEMIR"_s),
                 QStringList{u"VERSION varchar(12) NOT NULL"_s});
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"FIRMALAR"_s).size(), 27);
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"MORDELAN"_s).size(), 3);
    }

    // An object of a module's name that is no table (here a key) counts as existing: no table, its line all
    // the same.
    void anObjectOfAModulesNameCountsAsExisting()
    {
        engine::admin::createDatabase(CompanySite::serverName, u"FIRMAVELKA"_s);
        sql(u"FIRMAVELKA"_s, u"CREATE TABLE OTHER (X int NOT NULL)"_s);
        sql(u"FIRMAVELKA"_s, u"ALTER TABLE OTHER ADD CONSTRAINT MORDELAN PRIMARY KEY (X)"_s);
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report, CompanySite::newLoginLines() + CompanySite::moduleLines());
        QVERIFY(!m_site->table(u"FIRMAVELKA"_s, u"MORDELAN"_s));
        QVERIFY(m_site->table(u"FIRMAVELKA"_s, u"TULPEMIR"_s));
    }

    // An installer's login without dbcreator: the database's line, the login step's own lines, and then the
    // module tables are attempted: the first of them ends the step with its error, as the database is
    // missing.
    void anInstallerWithoutDbcreator_data()
    {
        QTest::addColumn<QStringList>("installerRoles");
        QTest::addColumn<QStringList>("report");
        const QString noDatabase = u"Hata:CREATE DATABASE permission denied in database 'master'."_s;
        const QString denied = u"Hata:User does not have permission to perform this action."_s;
        QTest::newRow("no role at all") << QStringList{} << QStringList{noDatabase, denied};
        QTest::newRow("securityadmin: the login is made, the first role is refused")
            << QStringList{u"securityadmin"_s}
            << QStringList{noDatabase, u"Sql Kullanıcısı Açıldı :KARVEXA"_s, denied};
    }
    void anInstallerWithoutDbcreator()
    {
        QFETCH(QStringList, installerRoles);
        QFETCH(QStringList, report);
        engine::admin::addLogin(CompanySite::serverName, u"kurulum"_s, u"kurulum-pw"_s);
        for (const QString& role : installerRoles)
            sql(u"master"_s, u"EXEC sp_addsrvrolemember @loginame = 'kurulum', @rolename = '%1'"_s.arg(role));
        CompanyDatabase& step = connectAs(u"kurulum"_s, u"kurulum-pw"_s);
        try {
            step.CreateCompanyDatabase();
            QFAIL("the module tables of a missing database were made");
        } catch (const engine::EngineError& e) {
            QCOMPARE(
                e.message(),
                u"Database 'FIRMAVELKA' does not exist. Make sure that the name is entered correctly."_s);
        }
        QCOMPARE(m_report, report);
        QVERIFY(!m_site->server().database(u"FIRMAVELKA"_s));
    }

    // Without the login's password the login step fails naming the setting and its file; the tables are still
    // made.
    void aMissingLoginPasswordFailsOnlyTheLoginStep()
    {
        m_site->writeSettings("RightsAdminPassword=x\r\n");
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report.size(), 1 + 12);
        QVERIFY2(m_report.first().startsWith(u"Hata:"_s) &&
                     m_report.first().contains(u"SqlLoginPassword"_s) &&
                     m_report.first().contains(u"SiteSettings.ini"_s),
                 qPrintable(m_report.first()));
        QCOMPARE(m_report.mid(1), CompanySite::moduleLines());
        QVERIFY(!m_site->server().login(u"KARVEXA"_s));
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"DEVIRVELKA"_s).size(), 3);
    }

    // The first module table that cannot be made ends the step with its error: no later table is attempted.
    void aFailingModuleTableEndsTheStep()
    {
        engine::admin::createDatabase(CompanySite::serverName, u"FIRMAVELKA"_s);
        sql(u"FIRMAVELKA"_s, u"CREATE TABLE PK_VELKAMIRDUSE (X int)"_s);
        try {
            connectAsSa().CreateCompanyDatabase();
            QFAIL("the step went on after a failing module table");
        } catch (const engine::EngineError& e) {
            QCOMPARE(e.message(), u"There is already an object named 'PK_VELKAMIRDUSE' in the database."_s);
        }
        QCOMPARE(m_report, CompanySite::newLoginLines() + QStringList{u"GUNCELVELKA tablosu oluşturuldu."_s});
        QVERIFY(!m_site->table(u"FIRMAVELKA"_s, u"MORDELAN"_s));
        // The failing table's batch left nothing: with the obstacle gone the next run makes it with its key.
        QVERIFY(!m_site->table(u"FIRMAVELKA"_s, u"VELKAMIRDUSE"_s));
        sql(u"FIRMAVELKA"_s, u"DROP TABLE PK_VELKAMIRDUSE"_s);
        m_report.clear();
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_site->keys(u"FIRMAVELKA"_s, u"VELKAMIRDUSE"_s),
                 QStringList{u"PK PK_VELKAMIRDUSE (VERSION)"_s});
        QVERIFY(m_report.contains(u"VELKAMIRDUSE tablosu oluşturuldu."_s));
    }

    // Scripts cut at their GO lines, run on the server: what runs, what does not, and the error that stops
    // them.
    void scriptBatchesOnTheServer_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("error");
        const QString a = u"CREATE TABLE A (X int)"_s;
        const QString b = u"CREATE TABLE B (X int)"_s;
        QTest::newRow("GO with blanks and tabs")
            << QStringList{a, u"  GO\t"_s, b, u"\tGO "_s} << QStringList{u"A"_s, u"B"_s} << QString();
        QTest::newRow("two GO in a row")
            << QStringList{a, u"GO"_s, u"GO"_s, b, u"GO"_s} << QStringList{u"A"_s, u"B"_s} << QString();
        QTest::newRow("go reaches the server in its batch")
            << QStringList{a, u"go"_s, u"GO"_s, b, u"GO"_s} << QStringList{}
            << u"Incorrect syntax near 'go'."_s;
        QTest::newRow("text after the last GO is not run")
            << QStringList{a, u"GO"_s, b} << QStringList{u"A"_s} << QString();
        QTest::newRow("a failing batch stops the rest")
            << QStringList{a, u"GO"_s, a, u"GO"_s, b, u"GO"_s} << QStringList{u"A"_s}
            << u"There is already an object named 'A' in the database."_s;
    }
    void scriptBatchesOnTheServer()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, tables);
        QFETCH(QString, error);
        engine::admin::createDatabase(CompanySite::serverName, u"FIRMAVELKA"_s);
        CompanyDatabase& step = connectAsSa();
        engine::Query use;
        use.setDatabase(m_db.get());
        use.setSql({u"USE FIRMAVELKA"_s});
        use.execSql();
        engine::Query batches;
        batches.setSql(script);
        QString raised;
        try {
            step.RunScriptBatches(batches);
        } catch (const engine::EngineError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        QStringList made;
        for (const QString& name : {u"A"_s, u"B"_s}) {
            if (m_site->table(u"FIRMAVELKA"_s, name))
                made.append(name);
        }
        QCOMPARE(made, tables);
    }

    // The edition with application tables: its one module table, then the eleven tables of the carried
    // script.
    void theApplicationTablesOfEdition18()
    {
        newSite(18);
        for (int run = 0; run < 2; ++run)
            connectAsSa().CreateCompanyDatabase();
        const QStringList oneRun =
            QStringList{u"GUNCELTOVRA tablosu oluşturuldu."_s, u"Tablolar oluşturuldu."_s};
        QCOMPARE(m_report,
                 CompanySite::newLoginLines() + oneRun + CompanySite::existingLoginLines() + oneRun);
        QVERIFY(!CompanySite::mentionsAPassword(m_report));
        QCOMPARE(m_site->columns(u"TOVRA"_s, u"GUNCELTOVRA"_s).size(), 3);
        for (const ExpectedTable& expected : editionTables())
            QCOMPARE(m_site->columns(u"TOVRA"_s, expected.name), expected.columns);
        for (const QString& table : {u"FIRKIM"_s, u"PARAMSER"_s, u"RIGHTS"_s, u"ISCIUSTA"_s})
            QCOMPARE(count(u"TOVRA"_s, table), 1);
        for (const QString& table :
             {u"FRT"_s, u"MODEL"_s, u"ISEMRI"_s, u"ISCILIK"_s, u"GUNCEL"_s, u"PEROKU"_s, u"PEROKUM"_s})
            QCOMPARE(count(u"TOVRA"_s, table), 0);
    }

    void theKeysAndIndexesOfEdition18_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("FRT") << u"FRT"_s
                             << QStringList{u"UX Frt0 (FRT_KODU, MODEL_KODU)"_s, u"IX FRTANA (KBMY)"_s,
                                            u"IX FRTMODEL (MODEL_KODU)"_s, u"IX FRTGRUP (FRT_GRP_KODU)"_s,
                                            u"IX FRTAD (FRT_ADI)"_s};
        QTest::newRow("MODEL") << u"MODEL"_s << QStringList{u"UX MODEL0 (ARC_MODEL_KODU)"_s};
        QTest::newRow("ISEMRI") << u"ISEMRI"_s
                                << QStringList{u"UX Isemri0 (IS_EMRI_NO)"_s,
                                               u"IX IX_ISEMRI (CARI_KOD, ARAC_GIRIS_TRH)"_s,
                                               u"IX IX_ISEMRI_1 (PLAKA_NO)"_s,
                                               u"IX IX_ISEMRI_2 (ARAC_GIRIS_TRH, ARAC_GIRIS_SAAT)"_s,
                                               u"IX IX_ISEMRI_KAPANDI (FYILI, KAPANDI)"_s};
        QTest::newRow("ISCILIK") << u"ISCILIK"_s << QStringList{u"UX Iscilik0 (ISEMRI_NO, TIP, SIRANO)"_s};
        QTest::newRow("GUNCEL") << u"GUNCEL"_s << QStringList{u"PK PK_GUNCEL (ID)"_s};
        QTest::newRow("FIRKIM") << u"FIRKIM"_s << QStringList{};
        QTest::newRow("PARAMSER") << u"PARAMSER"_s << QStringList{};
        QTest::newRow("RIGHTS") << u"RIGHTS"_s << QStringList{u"UX RIGHTS0 (LOGIN_NAME)"_s};
        QTest::newRow("PEROKU") << u"PEROKU"_s
                                << QStringList{u"UQ IX_PEROKU (IENO, CIHAZ_ID, TARIH, SAAT)"_s};
        QTest::newRow("PEROKUM") << u"PEROKUM"_s
                                 << QStringList{u"UQ IX_PEROKUM (TARIH, CIHAZ_ID, SAATBAS, SAATBIT, IENO)"_s,
                                                u"IX IX_PEROKUM_1 (PER_KOD, TARIH, SAATBAS)"_s,
                                                u"IX IX_PEROKUM_IESIRA (IENO, IESIRA)"_s};
        QTest::newRow("ISCIUSTA") << u"ISCIUSTA"_s
                                  << QStringList{u"UX Isciusta0 (ISCI_KOD)"_s, u"IX IX_ISCIUSTA (ISCI_ADI)"_s,
                                                 u"IX IX_ISCIUSTA_1 (LISTE_SIRA)"_s,
                                                 u"IX IX_BOLUMU (BOLUMU)"_s};
    }
    void theKeysAndIndexesOfEdition18()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, keys);
        if (!m_site->table(u"TOVRA"_s, u"FRT"_s)) {
            newSite(18);
            connectAsSa().CreateCompanyDatabase();
        }
        QCOMPARE(m_site->keys(u"TOVRA"_s, table), keys);
    }

    // The defaults hold when a row names only what it must.
    void theDefaultsOfEdition18()
    {
        newSite(18);
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_site->defaults(u"TOVRA"_s, u"MODEL"_s),
                 (QStringList{u"RADYO_TEYP"_s, u"CAKMAK"_s, u"AVANDANLIK"_s, u"KRIKO"_s, u"STEPNE"_s,
                              u"RUHSAT"_s, u"SIP_VERILEBILIR"_s, u"POQ_VER"_s}));
        QStringList isemri{u"VURUK"_s,      u"CIZIK"_s,     u"PAS"_s,   u"BOYA_HATA"_s, u"CAKMAK"_s,
                           u"RADYO_TEYP"_s, u"AVADANLIK"_s, u"KRIKO"_s, u"RUHSAT"_s,    u"STEPNE"_s};
        for (int i = 1; i <= 10; ++i)
            isemri.append(u"MUSOK_%1"_s.arg(i));
        isemri.append(u"INS_DATE"_s);
        QStringList isemriDefaults = m_site->defaults(u"TOVRA"_s, u"ISEMRI"_s);
        isemriDefaults.sort();
        isemri.sort();
        QCOMPARE(isemriDefaults, isemri);
        QCOMPARE(m_site->defaults(u"TOVRA"_s, u"ISCILIK"_s), QStringList{u"FIILIORAN"_s});
        QCOMPARE(m_site->defaults(u"TOVRA"_s, u"GUNCEL"_s), (QStringList{u"ID"_s, u"STATU"_s}));
        QCOMPARE(m_site->defaults(u"TOVRA"_s, u"PEROKU"_s), QStringList{u"PORTNO"_s});
        const QStringList named = [] {
            QStringList names;
            for (const QVariantList& row :
                 CompanySite::sql(u"TOVRA"_s, u"SELECT name FROM sysobjects WHERE xtype = 'D'"_s).rows)
                names.append(row.value(0).toString());
            return names;
        }();
        QVERIFY2(named.contains(u"DF_MODEL_POQ_VER"_s), qPrintable(named.join(u' ')));
        QCOMPARE(named.size(), 8 + 21 + 1 + 2 + 1);

        sql(u"TOVRA"_s, u"INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI) VALUES ('M1', 'Model')"_s);
        QCOMPARE(CompanySite::value(u"TOVRA"_s, u"SELECT POQ_VER FROM MODEL"_s).toInt(), 0);
        sql(u"TOVRA"_s, u"INSERT INTO ISEMRI (IS_EMRI_NO) VALUES ('0000001')"_s);
        QCOMPARE(CompanySite::value(u"TOVRA"_s, u"SELECT MUSOK_10 FROM ISEMRI"_s).toInt(), 0);
        QVERIFY(!CompanySite::value(u"TOVRA"_s, u"SELECT INS_DATE FROM ISEMRI"_s).isNull());
        sql(u"TOVRA"_s, u"INSERT INTO ISCILIK (ISEMRI_NO) VALUES ('0000001')"_s);
        QCOMPARE(CompanySite::value(u"TOVRA"_s, u"SELECT FIILIORAN FROM ISCILIK"_s).toInt(), 100);
        sql(u"TOVRA"_s, u"INSERT INTO PEROKU (IENO) VALUES ('0000001')"_s);
        QVERIFY(CompanySite::value(u"TOVRA"_s, u"SELECT PORTNO FROM PEROKU"_s).isNull());
        QCOMPARE(CompanySite::value(u"TOVRA"_s, u"SELECT SIRANO FROM PEROKU"_s).toInt(), 1);
    }

    // The seed rows, the administrator's password as the site set it.
    void theSeedRowsOfEdition18()
    {
        newSite(18);
        connectAsSa().CreateCompanyDatabase();
        const auto row = [](const QString& select) {
            const auto result = CompanySite::sql(u"TOVRA"_s, select);
            QStringList values;
            for (const QVariant& v : result.rows.value(0))
                values.append(v.toString().trimmed());
            return values;
        };
        QCOMPARE(row(u"SELECT SER_KOD, EADI, ADI FROM FIRKIM"_s),
                 (QStringList{u"0"_s, u"PERSONEL"_s, QString()}));
        QCOMPARE(row(u"SELECT SERI_NO, EMIR_NO FROM PARAMSER"_s), (QStringList{u"1"_s, QString()}));
        QCOMPARE(row(u"SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA"_s), (QStringList{u"3"_s, u"YÖNETİCİ"_s}));
        QCOMPARE(row(u"SELECT LOGIN_NAME, USER_NAME, USER_PASS, SUPERVIZOR, IS_EMRI, DISPOZ, PERSONEL, "
                     u"PERSONEL_KOD, "
                     u"BEYAN, HAKLAR, ROL_ID FROM RIGHTS"_s),
                 (QStringList{u"3"_s, u"YÖNETİCİ"_s, CompanySite::adminPassword, u"A"_s, u"Y"_s, u"Y"_s,
                              u"Y"_s, u"3"_s, QString(), QString(), QString()}));
    }

    // Without the administrator's password no table of the script is made; a failing batch keeps the ones
    // before and leaves nothing of its own table, which the next run makes whole.
    void theScriptFails_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("objectInTheWay");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("no administrator password")
            << QByteArray("SqlLoginPassword=x\r\n") << QString() << u"RightsAdminPassword"_s << QStringList{};
        QTest::newRow("a default's name taken")
            << QByteArray("SqlLoginPassword=x\r\nRightsAdminPassword=y\r\n") << u"DF_MODEL_POQ_VER"_s
            << u"There is already an object named 'DF_MODEL_POQ_VER' in the database."_s
            << QStringList{u"FRT"_s};
    }
    void theScriptFails()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, objectInTheWay);
        QFETCH(QString, message);
        QFETCH(QStringList, made);
        newSite(18);
        m_site->writeSettings(settings);
        if (!objectInTheWay.isEmpty()) {
            engine::admin::createDatabase(CompanySite::serverName, u"TOVRA"_s);
            sql(u"TOVRA"_s, u"CREATE TABLE %1 (X int)"_s.arg(objectInTheWay));
        }
        connectAsSa().CreateCompanyDatabase();
        QVERIFY2(m_report.last().startsWith(u"Tablolar Hata:"_s) && m_report.last().contains(message),
                 qPrintable(m_report.last()));
        QVERIFY(!m_report.contains(u"Tablolar oluşturuldu."_s));
        QStringList tables;
        for (const ExpectedTable& expected : editionTables()) {
            if (m_site->table(u"TOVRA"_s, expected.name))
                tables.append(expected.name);
        }
        QCOMPARE(tables, made);
        if (objectInTheWay.isEmpty())
            return;
        sql(u"TOVRA"_s, u"DROP TABLE %1"_s.arg(objectInTheWay));
        m_report.clear();
        connectAsSa().CreateCompanyDatabase();
        QCOMPARE(m_report.last(), u"Tablolar oluşturuldu."_s);
        QCOMPARE(m_site->defaults(u"TOVRA"_s, u"MODEL"_s).size(), 8);
    }
};

QTEST_GUILESS_MAIN(TestCompanyDatabase)
#include "tst_companydatabase.moc"
