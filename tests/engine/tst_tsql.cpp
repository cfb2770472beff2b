#include "engineadmintool.h"
#include "enginecalls.h"
#include "enginefixture.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/storedproc.h"
#include "engine/table.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::EngineError;
using engine::Query;
using engine::StoredProc;
using engine::admin::ExecOptions;

namespace {

const QString server = u"SRV1"_s;
const QStringList moduleNames{u"GUNCELVELKA"_s, u"VELKAMIRDUSE"_s, u"MORDELAN"_s};
const QStringList serverRoles{u"sysadmin"_s,    u"diskadmin"_s,  u"dbcreator"_s,    u"securityadmin"_s,
                              u"serveradmin"_s, u"setupadmin"_s, u"processadmin"_s, u"bulkadmin"_s};

QString sa()
{
    return QString::fromLatin1(EngineFixture::saPassword);
}

// The wizard's connection: no database, its two extra lines.
std::unique_ptr<Database> wizardConnection(const QString& user, const QString& password)
{
    auto db = std::make_unique<Database>();
    db->setConnectionName(u"Zorvfirmalar_xxx"_s);
    db->setDriverName(u"MSSQL"_s);
    db->params() << u"SERVER NAME="_s + server << u"USER NAME="_s + user << u"PASSWORD="_s + password
                 << u"LANGDRIVER="_s << u"DATE MODE=1"_s;
    db->open();
    return db;
}

void execLines(Database& db, const QStringList& lines, const QVariantHash& params = {})
{
    Query q;
    q.setDatabase(&db);
    q.setSql(lines);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.setParam(it.key(), it.value());
    q.execSql();
}

QList<QVariantList> rows(const QString& database, const QString& sql)
{
    return engine::admin::execute(server, database, sql).rows;
}

QVariant scalar(const QString& database, const QString& sql)
{
    return rows(database, sql).value(0).value(0);
}

QStringList createFirmaDb(const QString& name)
{
    return {u"use master"_s, QString(), u"if not exists(select * from sysdatabases where name=:FirmaDB)"_s,
            u" CREATE DATABASE "_s + name};
}

QStringList createFirmalar(const QString& name)
{
    QStringList lines{u"USE "_s + name, QString(),
                      u"if not exists(select * from sysobjects where name='FIRMALAR')"_s, u"begin"_s,
                      u"CREATE TABLE [dbo].[FIRMALAR] ("_s};
    const QStringList columns{u"[FIRMA_ADI] [varchar] (18) NULL"_s,
                              u"[YILI] [varchar] (4) NULL"_s,
                              u"[UNVANI] [varchar] (254) NULL"_s,
                              u"[ALIASADI] [varchar] (22) NULL"_s,
                              u"[TEL_NO1] [varchar] (17) NULL"_s,
                              u"[TEL_NO2] [varchar] (17) NULL"_s,
                              u"[FAKS] [varchar] (17) NULL"_s,
                              u"[ADRES1] [varchar] (35) NULL"_s,
                              u"[ADRES2] [varchar] (35) NULL"_s,
                              u"[SEMT] [varchar] (35) NULL"_s,
                              u"[ILI] [varchar] (35) NULL"_s,
                              u"[SEVIYE] [varchar] (1) NULL"_s,
                              u"[MUAVIN_HANE] [smallint] NULL"_s,
                              u"[TALI_HANE] [smallint] NULL"_s,
                              u"[DETAY_HANE] [smallint] NULL"_s,
                              u"[FIS_TIP] [varchar] (1) NULL"_s,
                              u"[TAHSILNO] [float] NULL"_s,
                              u"[TEDIYENO] [float] NULL"_s,
                              u"[MAHSUPNO] [float] NULL"_s,
                              u"[ORTAKNO] [float] NULL"_s,
                              u"[OZELNO] [float] NULL"_s,
                              u"[AB7] [varchar] (1) NULL"_s,
                              u"[AYRAC] [varchar] (1) NULL"_s,
                              u"[ALFADURUM] [varchar] (1) NULL"_s,
                              u"[DATABASE_NAME] [varchar] (80) NULL"_s,
                              u"[FIRMA_ID] [varchar] (15) NULL"_s,
                              u"[FIRMA_NO] [char] (1) NULL"_s};
    for (qsizetype i = 0; i < columns.size(); ++i)
        lines.append(u"\t"_s + columns.at(i) + (i + 1 < columns.size() ? u" ,"_s : QString()));
    lines << u") ON [PRIMARY]"_s
          << u" CREATE  UNIQUE  INDEX [FIRMALAR0] ON [dbo].[FIRMALAR]([FIRMA_ADI], [YILI]) ON [PRIMARY]"_s
          << u" CREATE  INDEX [FIRMALAR1] ON [dbo].[FIRMALAR]([ALIASADI]) ON [PRIMARY]"_s << u"end"_s;
    return lines;
}

QStringList createModulGun(const QString& database, const QString& module)
{
    return {u"USE "_s + database,
            QString(),
            u"if not exists(select * from sysobjects where name=:Modul) --2"_s,
            u"begin"_s,
            QString(),
            u"CREATE TABLE"_s,
            u"[dbo].["_s + module + u"]"_s,
            u"("_s,
            u"[VERSION] [varchar] (10) NOT NULL ,"_s,
            u"[TARIH] [datetime] NULL ,"_s,
            u"[DATA] [image] NULL"_s,
            u") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]"_s,
            QString(),
            u"ALTER TABLE"_s,
            u"[dbo].["_s + module + u"]"_s,
            u"WITH NOCHECK ADD CONSTRAINT"_s,
            u"[PK_"_s + module + u"]"_s,
            u"PRIMARY KEY  NONCLUSTERED"_s,
            u"("_s,
            u"[VERSION]"_s,
            u")  ON [PRIMARY]"_s,
            QString(),
            u"end"_s};
}

// One batch of the edition-18 script, in the form the server's script generator writes.
QStringList edition18Batch()
{
    return {u"if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[PEROKU]') and "
            "OBJECTPROPERTY(id, N'IsUserTable') = 1)"_s,
            u" BEGIN"_s,
            u"CREATE TABLE [dbo].[PEROKU] ("_s,
            u"\t[IENO] [char] (7) NULL ,"_s,
            u"\t[CIHAZ_ID] [char] (15) NULL ,"_s,
            u"\t[TARIH] [datetime] NULL ,"_s,
            u"\t[SAAT] [datetime] NULL ,"_s,
            u"\t[TIPKOD] [char] (1) NULL ,"_s,
            u"\t[PORTNO] [smallint] NULL ,"_s,
            u"\t[SIRANO] [int] IDENTITY (1, 1) NOT NULL ,"_s,
            u"\t[DURUM] [bit] NOT NULL ,"_s,
            u"\t[TUTAR] [numeric](9, 2) NULL ,"_s,
            u"\t[INS_DATE] [datetime] NULL "_s,
            u") ON [PRIMARY]"_s,
            u"ALTER TABLE [dbo].[PEROKU] WITH NOCHECK ADD "_s,
            u"\tCONSTRAINT [DF_PEROKU_PORTNO] DEFAULT (null) FOR [PORTNO]"_s,
            u"ALTER TABLE [dbo].[PEROKU] ADD CONSTRAINT [DF_PEROKU_DURUM] DEFAULT (0) FOR [DURUM],"_s,
            u"\tCONSTRAINT [DF_PEROKU_INS_DATE] DEFAULT (getdate()) FOR [INS_DATE]"_s,
            u"ALTER TABLE [dbo].[PEROKU] ADD CONSTRAINT [IX_PEROKU] UNIQUE  NONCLUSTERED "_s,
            u"\t([IENO], [CIHAZ_ID], [TARIH], [SAAT])  ON [PRIMARY] "_s,
            u"INSERT INTO [dbo].[PEROKU] ([IENO], [CIHAZ_ID], [TUTAR]) VALUES ('3', :Cihaz, 12.345)"_s,
            u"INSERT INTO [dbo].[PEROKU] ([IENO], [CIHAZ_ID]) VALUES ('4', N'YÖNETİCİ')"_s,
            u" END"_s};
}

} // namespace

class tst_Tsql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wizardStepRunTwiceChangesNothingTheSecondTime();
    void productLoginConnectsAtOnceToItsDefaultDatabase();
    void declaredTypesAreKeptAndEnforced();
    void namesIgnoreCaseAndKeepTheirSpelling();
    void errorTexts_data();
    void errorTexts();
    void answersAsTheServerGivesThem_data();
    void answersAsTheServerGivesThem();
    void serverTextsNeverSqlites_data();
    void serverTextsNeverSqlites();
    void limitsAsTheServerHasThem_data();
    void limitsAsTheServerHasThem();
    void smallAnswersAsTheServerGivesThem_data();
    void smallAnswersAsTheServerGivesThem();
    void defaultGetdateLandsOnTheServersTicks();
    void permissions_data();
    void permissions();
    void internalTablesReachNoLogin_data();
    void internalTablesReachNoLogin();
    void failingStatementEndsBatchKeepingEarlierOnes();
    void systemProceduresThroughExec();
    void mangledBatchesEndInSuccessOrError();
    void nestingEndsCleanlyUnderASmallStack_data();
    void nestingEndsCleanlyUnderASmallStack();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_Tsql::init()
{
    m_fixture = std::make_unique<EngineFixture>();
    QVERIFY(m_fixture->ready());
}

void tst_Tsql::cleanup()
{
    m_fixture.reset();
}

void tst_Tsql::wizardStepRunTwiceChangesNothingTheSecondTime()
{
    const QString loginPassword = u"site-login-pw"_s;
    QString objectsAfterFirst;
    for (int run = 0; run < 2; ++run) {
        auto db = wizardConnection(u"sa"_s, sa());
        Query firmaDb;
        firmaDb.setDatabase(db.get());
        firmaDb.setSql({u"select * from master..sysdatabases where name=:FirmaDB"_s});
        firmaDb.setParam(u"FirmaDB"_s, u"FIRMAVELKA"_s);
        firmaDb.open();
        QCOMPARE(firmaDb.field(u"name"_s).isNull(), run == 0);
        firmaDb.close();

        execLines(*db, createFirmaDb(u"FIRMAVELKA"_s), {{u"FirmaDB"_s, u"FIRMAVELKA"_s}});
        execLines(*db, createFirmalar(u"FIRMAVELKA"_s));

        Query userBul;
        userBul.setDatabase(db.get());
        userBul.setSql({u"use master"_s, QString(), u"SELECT count(*) as VAR"_s, u"FROM master..syslogins"_s,
                        u"WHERE name=:Uadi"_s});
        userBul.setParam(u"Uadi"_s, u"KARVEXA2"_s);
        userBul.open();
        const bool exists = userBul.field(u"VAR"_s).asInteger() > 0;
        QCOMPARE(exists, run == 1);
        userBul.close();
        Query dilBul;
        dilBul.setDatabase(db.get());
        dilBul.setSql({u"SELECT langid,name FROM syslanguages WHERE langid=22"_s});
        dilBul.open();
        QCOMPARE(dilBul.field(u"langid"_s).asInteger(), 22);
        dilBul.close();
        StoredProc proc;
        proc.setDatabase(db.get());
        if (!exists) {
            proc.setStoredProcName(u"dbo.sp_addlogin"_s);
            proc.setParam(u"@loginame"_s, u"KARVEXA2"_s);
            proc.setParam(u"@passwd"_s, loginPassword);
            proc.setParam(u"@defdb"_s, u"master"_s);
            proc.setParam(u"@deflanguage"_s, u"Turkish"_s);
        } else {
            proc.setStoredProcName(u"dbo.sp_defaultlanguage"_s);
            proc.setParam(u"@loginame"_s, u"KARVEXA2"_s);
            proc.setParam(u"@language"_s, u"Turkish"_s);
        }
        proc.prepare();
        proc.execProc();
        for (const QString& role : serverRoles) {
            StoredProc grant;
            grant.setDatabase(db.get());
            grant.setStoredProcName(u"dbo.sp_addsrvrolemember"_s);
            grant.setParam(u"@loginame"_s, u"KARVEXA2"_s);
            grant.setParam(u"@rolename"_s, role);
            grant.prepare();
            grant.execProc();
        }
        for (const QString& module : moduleNames)
            execLines(*db, createModulGun(u"FIRMAVELKA"_s, module), {{u"Modul"_s, module}});
        execLines(*db, edition18Batch(), {{u"Cihaz"_s, u"C1"_s}});
        db->close();

        QStringList objects;
        for (const QVariantList& row :
             rows(u"FIRMAVELKA"_s, u"select name, xtype from sysobjects order by id"_s))
            objects.append(row.value(0).toString() + u':' + row.value(1).toString());
        if (run == 0)
            objectsAfterFirst = objects.join(u' ');
        else
            QCOMPARE(objects.join(u' '), objectsAfterFirst);
    }
    QVERIFY2(objectsAfterFirst.startsWith(u"FIRMALAR:U GUNCELVELKA:U PK_GUNCELVELKA:PK VELKAMIRDUSE:U "_s),
             qPrintable(objectsAfterFirst));
    QVERIFY(objectsAfterFirst.contains(u"DF_PEROKU_INS_DATE:D IX_PEROKU:UQ"_s));
    QCOMPARE(scalar(u"master"_s, u"select count(*) from sysdatabases where name='firmavelka'"_s).toInt(), 1);
    const QList<QVariantList> login =
        rows(u"master"_s,
             u"select dbname, language, sysadmin, diskadmin, dbcreator, securityadmin, serveradmin, "
             "setupadmin, processadmin, bulkadmin from master..syslogins where loginname = 'karvexa2'"_s);
    QCOMPARE(login.size(), 1);
    QCOMPARE(login.at(0).value(0).toString(), u"master"_s);
    QCOMPARE(login.at(0).value(1).toString(), u"Türkçe"_s);
    for (int i = 2; i < 10; ++i)
        QCOMPARE(login.at(0).value(i).toInt(), 1);
    QCOMPARE(rows(u"FIRMAVELKA"_s, u"select count(*) from FIRMALAR"_s).value(0).value(0).toInt(), 0);
    // The seed rows sit inside the creation guard: one each.
    const QList<QVariantList> peroku =
        rows(u"FIRMAVELKA"_s, u"select IENO, SIRANO, DURUM, TUTAR, CIHAZ_ID from PEROKU order by SIRANO"_s);
    QCOMPARE(peroku.size(), 2);
    QCOMPARE(peroku.at(0).value(0).toString(), u"3      "_s);
    QCOMPARE(peroku.at(0).value(1).toInt(), 1);
    QCOMPARE(peroku.at(1).value(1).toInt(), 2);
    QCOMPARE(peroku.at(0).value(2).toInt(), 0);
    QCOMPARE(peroku.at(0).value(3).toDouble(), 12.35);
    QCOMPARE(peroku.at(1).value(4).toString(), u"YÖNETİCİ       "_s);
    QVERIFY(!scalar(u"FIRMAVELKA"_s, u"select INS_DATE from PEROKU"_s).toString().isEmpty());
}

void tst_Tsql::productLoginConnectsAtOnceToItsDefaultDatabase()
{
    auto db = wizardConnection(u"sa"_s, sa());
    StoredProc add;
    add.setDatabase(db.get());
    add.setStoredProcName(u"dbo.sp_addlogin"_s);
    add.setParam(u"@loginame"_s, u"NEWLOGIN"_s);
    add.setParam(u"@passwd"_s, u"pw-1"_s);
    add.setParam(u"@defdb"_s, u"FIRMADB"_s);
    add.execProc();
    add.close();
    db.reset();
    auto login = wizardConnection(u"newlogin"_s, u"pw-1"_s);
    Query q;
    q.setDatabase(login.get());
    q.setSql({u"select db_name() as DB, suser_sname() as WHO"_s});
    q.open();
    QCOMPARE(q.field(u"DB"_s).asString(), u"FIRMADB"_s);
    QCOMPARE(q.field(u"WHO"_s).asString(), u"NEWLOGIN"_s);
    q.close();
    login.reset();
    auto master = wizardConnection(u"sa"_s, sa());
    q.setDatabase(master.get());
    q.open();
    QCOMPARE(q.field(u"DB"_s).asString(), u"master"_s);
    q.close();
    // The hash is stored, never the password.
    QCOMPARE(scalar(u"master"_s, u"select count(*) from syslogins where password is not null"_s).toInt(), 0);
    master.reset();
    QCOMPARE(errorOf([] { wizardConnection(u"NEWLOGIN"_s, u"pw-2"_s); }),
             u"Login failed for user 'NEWLOGIN'."_s);
}

void tst_Tsql::declaredTypesAreKeptAndEnforced()
{
    engine::admin::execute(
        server, u"FIRMADB"_s,
        u"CREATE TABLE [dbo].[T] ([C] [char] (4) NULL, [B] [bit] NULL, [S] [smallint] NULL, "
        "[N] [numeric] (5, 1) NULL, [D] [datetime] NULL)"_s);
    engine::admin::execute(server, u"FIRMADB"_s,
                           u"insert into T (C, B, S, N, D) values ('ab', 7, -32768, 1234.56, "
                           "'2024-02-29 23:59:58')"_s);
    const QList<QVariantList> row = rows(u"FIRMADB"_s, u"select * from T"_s);
    QCOMPARE(row.value(0).value(0).toString(), u"ab  "_s);
    QCOMPARE(row.value(0).value(1).toInt(), 1);
    QCOMPARE(row.value(0).value(2).toInt(), -32768);
    QCOMPARE(row.value(0).value(3).toDouble(), 1234.6);
    const QList<QVariantList> types =
        rows(u"FIRMADB"_s, u"select name, xtype from sysobjects where name = 't'"_s);
    QCOMPARE(types.value(0).value(0).toString(), u"T"_s);
}

void tst_Tsql::namesIgnoreCaseAndKeepTheirSpelling()
{
    auto db = std::make_unique<Database>();
    db->setConnectionName(u"dbYerelSQL"_s);
    db->setDriverName(u"MSSQL"_s);
    db->params() = EngineFixture::goodParams();
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"insert into modul1 (version) values ('2.1.15')"_s});
    q.execSql();
    q.setSql({u"select * from Modul1 where Version = '2.1.15'"_s});
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{u"VERSION"_s, u"TARIH"_s, u"DATA"_s}));
    QCOMPARE(q.field(u"version"_s).asString(), u"2.1.15"_s);
    q.close();
    q.setSql({u"select count(*) as N from firmadb.dbo.MODUL1"_s});
    q.open();
    QCOMPARE(q.field(u"N"_s).asInteger(), 1);
    q.close();
    // Each database is a file of its own: a switch inside a transaction would end it.
    db->startTransaction();
    q.setSql({u"delete from MODUL1 use master"_s});
    QCOMPARE(errorOf([&] { q.execSql(); }), u"USE cannot change the database inside a transaction."_s);
    db->rollback();
    QCOMPARE(scalar(u"FIRMADB"_s, u"select count(*) from MODUL1"_s).toInt(), 1);
    // Keywords fold ASCII case only: with a dotless i a reserved word is a plain name.
    QCOMPARE(scalar(u"FIRMADB"_s, u"CREATE TABLE ıf (ın int) insert into ıf values (3) select ın from ıf"_s)
                 .toInt(),
             3);
}

void tst_Tsql::errorTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("NOT NULL column left out") << u"insert into MODUL1 (TARIH) values (getdate())"_s
                                              << u"Cannot insert the value NULL into column 'VERSION', table "
                                                 u"'FIRMADB.dbo.MODUL1'; column does not allow "
                                                 "nulls. INSERT fails."_s;
    QTest::newRow("NOT NULL column set to null")
        << u"insert into MODUL1 (VERSION) values ('1') update MODUL1 set VERSION = NULL"_s
        << u"Cannot insert the value NULL into column 'VERSION', table 'FIRMADB.dbo.MODUL1'; column does not "
           u"allow "
           "nulls. UPDATE fails."_s;
    QTest::newRow("longer than varchar(10)") << u"insert into MODUL1 (VERSION) values ('12345678901')"_s
                                             << u"String or binary data would be truncated."_s;
    QTest::newRow("duplicate primary key")
        << u"insert into MODUL1 (VERSION) values ('1') insert into MODUL1 (VERSION) values ('1')"_s
        << u"Violation of PRIMARY KEY constraint 'PK__MODUL1__"_s;
    QTest::newRow("duplicate unique key")
        << u"create table U (A int, constraint UQ_A unique (A)) insert into U values (1) insert into U values (1)"_s
        << u"Violation of UNIQUE KEY constraint 'UQ_A'. Cannot insert duplicate key in object 'dbo.U'."_s;
    QTest::newRow("duplicate in a unique index")
        << u"create table U (A varchar(3)) create unique index UX on U (A) insert into U values ('a') insert "
           u"into U "
           "values ('A')"_s
        << u"Cannot insert duplicate key row in object 'dbo.U' with unique index 'UX'."_s;
    QTest::newRow("table exists") << u"CREATE TABLE modul1 (A int)"_s
                                  << u"There is already an object named 'modul1' in the database."_s;
    QTest::newRow("constraint name taken by a table")
        << u"ALTER TABLE MODUL1 ADD CONSTRAINT [MODUL1] DEFAULT (0) FOR [TARIH]"_s
        << u"There is already an object named 'MODUL1' in the database."_s;
    QTest::newRow("database exists")
        << u"CREATE DATABASE firmadb"_s
        << u"Database 'firmadb' already exists. Choose a different database name."_s;
    QTest::newRow("missing table") << u"delete from NOPE"_s << u"Invalid object name 'NOPE'."_s;
    QTest::newRow("missing column") << u"select NOPE from MODUL1"_s << u"Invalid column name 'NOPE'."_s;
    QTest::newRow("misspelt keyword") << u"select * FRM MODUL1"_s << u"Incorrect syntax near 'FRM'."_s;
    QTest::newRow("batch ends early") << u"select * from"_s << u"Incorrect syntax near the keyword 'from'."_s;
    QTest::newRow("GO is not a statement")
        << u"create table G (A int)\nGO"_s << u"Incorrect syntax near 'GO'."_s;
    QTest::newRow("unclosed string") << u"select 'abc"_s
                                     << u"Unclosed quotation mark after the character string 'abc' (line 1, "
                                        "character 8)."_s;
    QTest::newRow("unclosed comment, nested ones closed")
        << u"select 1 /* a /* b */ c"_s << u"Missing end comment mark '*/'."_s;
    QTest::newRow("a dotless i spells no keyword")
        << u"ıf 1=1 select 1"_s << u"Incorrect syntax near 'ıf'."_s;
    QTest::newRow("illegal character")
        << u"select 1\n  ?"_s << u"Incorrect syntax near '?' (line 2, character 3)."_s;
    const QString tooDeep = u"Some part of your SQL statement is nested too deeply."_s;
    QTest::newRow("parentheses nested too deeply")
        << u"select "_s + QString(100000, u'(') + u'1' + QString(100000, u')') << tooDeep;
    QTest::newRow("blocks nested too deeply") << QString(5000, u' ').replace(u" "_s, u"begin "_s) << tooDeep;
    QTest::newRow("negations nested too deeply")
        << u"select 1 where "_s + QString(5000, u' ').replace(u" "_s, u"not "_s) << tooDeep;
    QTest::newRow("operator chain too long")
        << u"select 1"_s + QString(100000, u' ').replace(u" "_s, u"+1"_s) << tooDeep;
    QTest::newRow("tinyint out of range")
        << u"create table R (A tinyint) insert into R values (256)"_s
        << u"Arithmetic overflow error converting expression to data type tinyint."_s;
    QTest::newRow("text into int")
        << u"create table R (A int) insert into R values ('x')"_s
        << u"Conversion failed when converting the varchar value 'x' to data type int."_s;
    QTest::newRow("explicit identity value")
        << u"create table R (I int identity(1,1), A int) insert into R (I, A) values (5, 1)"_s
        << u"Cannot insert explicit value for identity column in table 'R' when IDENTITY_INSERT is set to OFF."_s;
    QTest::newRow("too many values")
        << u"insert into MODUL1 values ('1', null, null, 4)"_s
        << u"Insert Error: Column name or number of supplied values does not match "
           "table definition."_s;
    QTest::newRow("unknown database")
        << u"use NODB"_s
        << u"Database 'NODB' does not exist. Make sure that the name is entered "
           "correctly."_s;
    QTest::newRow("unknown procedure")
        << u"exec dbo.sp_nothing"_s << u"Could not find stored procedure 'dbo.sp_nothing'."_s;
    QTest::newRow("unknown function")
        << u"select nofunc(1)"_s << u"'nofunc' is not a recognized function name."_s;
    QTest::newRow("variables are not declared") << u"select @x"_s << u"Must declare the variable '@x'."_s;
    QTest::newRow("unknown role") << u"exec sp_addsrvrolemember @loginame = 'KARVEXA', @rolename = 'admins'"_s
                                  << u"'admins' is not a known fixed role."_s;
    QTest::newRow("unknown login")
        << u"exec sp_addsrvrolemember @loginame = 'NOBODY', @rolename = 'dbcreator'"_s
        << u"'NOBODY' is not a valid login or you do not have permission."_s;
    QTest::newRow("unknown language") << u"exec sp_defaultlanguage 'KARVEXA', 'Klingon'"_s
                                      << u"'Klingon' is not a valid official language name."_s;
    QTest::newRow("unknown default database")
        << u"exec sp_addlogin @loginame = 'X', @passwd = 'p', @defdb = 'NODB'"_s
        << u"The database 'NODB' does not exist. Use sp_helpdb to show available databases."_s;
    QTest::newRow("login exists") << u"exec sp_addlogin 'karvexa', 'p'"_s
                                  << u"The login 'karvexa' already exists."_s;
    QTest::newRow("parameter the procedure lacks")
        << u"exec sp_addlogin @login = 'X'"_s << u"@login is not a parameter for procedure sp_addlogin."_s;
    QTest::newRow("required parameter missing")
        << u"exec sp_addsrvrolemember @loginame = 'KARVEXA'"_s
        << u"Procedure 'sp_addsrvrolemember' expects parameter '@rolename', which was not supplied."_s;
}

void tst_Tsql::errorTexts()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const QString error = errorOf([&] { engine::admin::execute(server, u"FIRMADB"_s, sql); });
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void tst_Tsql::answersAsTheServerGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantHash>("params");
    QTest::addColumn<QString>("answer"); // the first value of the last result, or the error's text
    const QVariantHash none;
    const QString values3 = u"create table R (A int) insert into R values (1) insert into R values (1) "
                            "insert into R values (2) "_s;
    QTest::newRow("count distinct counts each value once")
        << values3 + u"select count(distinct A) from R"_s << none << u"2"_s;
    QTest::newRow("sum distinct adds each value once")
        << values3 + u"select sum(distinct A) from R"_s << none << u"3"_s;
    QTest::newRow("distinct outside an aggregate is refused")
        << u"select upper(distinct 'a')"_s << none << u"Incorrect syntax near the keyword 'DISTINCT'."_s;

    QTest::newRow("varchar column + varchar column joins")
        << u"create table R (A varchar(5), B varchar(5)) insert into R values ('5', '7') select A + B from R"_s
        << none << u"57"_s;
    QTest::newRow("varchar parameters + joins")
        << u"select :a + :b"_s << QVariantHash{{u"a"_s, u"5"_s}, {u"b"_s, u"7"_s}} << u"57"_s;
    QTest::newRow("a chain folds left to right: joined, then added")
        << u"select :a + :b + 1"_s << QVariantHash{{u"a"_s, u"5"_s}, {u"b"_s, u"7"_s}} << u"58"_s;
    QTest::newRow("a chain keeps the precedence of * over + and -")
        << u"select 2 * 3 + 4 - 10 / 5 * 2 % 3"_s << none << u"9"_s;
    QTest::newRow("int column + int column adds")
        << u"create table R (A int, B int) insert into R values (5, 7) select A + B from R"_s << none
        << u"12"_s;
    QTest::newRow("varchar meeting int becomes int") << u"select '5' + 7"_s << none << u"12"_s;
    QTest::newRow("varchar that is no number meeting int fails")
        << u"select 'x' + 1"_s << none
        << u"Conversion failed when converting the varchar value 'x' to data type int."_s;
    QTest::newRow("varchar minus varchar is refused")
        << u"select '5' - '3'"_s << none
        << u"The data types varchar and varchar are incompatible in the subtract operator."_s;
    QTest::newRow("int overflow fails")
        << u"select 2147483647 + 1"_s << none
        << u"Arithmetic overflow error converting expression to data type int."_s;
    QTest::newRow("int product overflow fails")
        << u"select 65536 * 65536"_s << none
        << u"Arithmetic overflow error converting expression to data type int."_s;
    QTest::newRow("int division cuts the fraction") << u"select 7 / 2"_s << none << u"3"_s;
    QTest::newRow("division by zero fails")
        << u"select 1/0"_s << none << u"Divide by zero error encountered."_s;
    QTest::newRow("modulo by zero fails")
        << u"select 1 % 0"_s << none << u"Divide by zero error encountered."_s;
    QTest::newRow("float division by zero fails")
        << u"select 1.5 / 0"_s << none << u"Divide by zero error encountered."_s;
    QTest::newRow("null + anything is null") << u"select isnull(null + 'a', 'none')"_s << none << u"none"_s;
    QTest::newRow("fraction into int column is cut off")
        << u"create table R (A int) insert into R values (1.7) select A from R"_s << none << u"1"_s;
    QTest::newRow("fraction set into int column is cut off")
        << u"create table R (A int) insert into R values (1) update R set A = -2.9 select A from R"_s << none
        << u"-2"_s;

    const QString dates = u"create table R (D datetime) "_s;
    QTest::newRow("unseparated date") << dates + u"insert into R values ('20100603') select D from R"_s
                                      << none << u"2010-06-03T00:00:00.000"_s;
    QTest::newRow("unseparated date with time")
        << dates + u"insert into R values ('20100603 10:20') select D from R"_s << none
        << u"2010-06-03T10:20:00.000"_s;
    QTest::newRow("blank, T and milliseconds store one value")
        << dates +
               u"insert into R values ('2010-06-03 10:20:30') insert into R values ('2010-06-03T10:20:30') "
               "insert into R values ('2010-06-03 10:20:30.000') select count(distinct D) from R"_s
        << none << u"1"_s;
    QTest::newRow("sorted as a date")
        << dates +
               u"insert into R values ('2010-06-03 10:20:30') insert into R values ('2010-06-03T09:00:00') "
               "select top 1 D from R order by D"_s
        << none << u"2010-06-03T09:00:00.000"_s;
    QTest::newRow("compared with text as a date")
        << dates + u"insert into R values ('2010-06-03T10:20:30') "
                   "select count(*) from R where D = '2010-06-03 10:20:30.000' and D > '20100603'"_s
        << none << u"1"_s;
    QTest::newRow("compared with a parameter as a date")
        << dates + u"insert into R values ('20100603 10:20:30') select count(*) from R where D = :d"_s
        << QVariantHash{{u"d"_s, u"2010-06-03 10:20:30"_s}} << u"1"_s;
    QTest::newRow("compared with a date-time parameter on the server's ticks")
        << dates + u"insert into R values ('20100603 10:20:30.002') select count(*) from R where D = :d"_s
        << QVariantHash{{u"d"_s, QDateTime(QDate(2010, 6, 3), QTime(10, 20, 30, 2))}} << u"1"_s;
    QTest::newRow("between text bounds as dates")
        << dates + u"insert into R values ('2010-06-03T10:20:30') "
                   "select count(*) from R where D between '2010-06-03' and '2010-06-04'"_s
        << none << u"1"_s;
    QTest::newRow("milliseconds round to the server's ticks")
        << dates + u"insert into R values ('2010-06-03 10:20:30.002') select D from R"_s << none
        << u"2010-06-03T10:20:30.003"_s;
    QTest::newRow("999 milliseconds round to the next second")
        << dates + u"insert into R values ('2010-12-31 23:59:59.999') select D from R"_s << none
        << u"2011-01-01T00:00:00.000"_s;
    QTest::newRow("time of day after noon")
        << dates + u"insert into R values ('2010-06-03 2:05PM') select D from R"_s << none
        << u"2010-06-03T14:05:00.000"_s;
    QTest::newRow("time alone is on day zero") << dates + u"insert into R values ('10:20') select D from R"_s
                                               << none << u"1900-01-01T10:20:00.000"_s;
    QTest::newRow("empty text is day zero")
        << dates + u"insert into R values ('') select D from R"_s << none << u"1900-01-01T00:00:00.000"_s;
    QTest::newRow("number is days since 1900")
        << dates + u"insert into R values (40000) select D from R"_s << none << u"2009-07-08T00:00:00.000"_s;
    QTest::newRow("zero is day zero")
        << dates + u"insert into R values (0) select D from R"_s << none << u"1900-01-01T00:00:00.000"_s;
    QTest::newRow("fraction of a day is its time")
        << dates + u"insert into R values (-0.5) select D from R"_s << none << u"1899-12-31T12:00:00.000"_s;
    QTest::newRow("insert from a select converts")
        << u"create table S (T varchar(20)) insert into S values ('20100603') "_s + dates +
               u"insert into R select T from S select D from R"_s
        << none << u"2010-06-03T00:00:00.000"_s;
    QTest::newRow("update converts") << dates + u"insert into R values (null) update R set D = '20100604' "
                                                "select D from R"_s
                                     << none << u"2010-06-04T00:00:00.000"_s;
    QTest::newRow("default is kept converted")
        << u"create table R (A int, D datetime default '20100603') insert into R (A) values (1) "
           "select D from R"_s
        << none << u"2010-06-03T00:00:00.000"_s;
    const QString outOfRange =
        u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."_s;
    QTest::newRow("day that does not exist")
        << dates + u"insert into R values ('2010-02-30')"_s << none << outOfRange;
    QTest::newRow("year before 1753")
        << dates + u"insert into R values ('1752-01-01')"_s << none << outOfRange;
    QTest::newRow("hour 24") << dates + u"insert into R values ('2010-06-03 24:00')"_s << none << outOfRange;
    QTest::newRow("text that is no date")
        << dates + u"insert into R values ('tomorrow')"_s << none
        << u"Conversion failed when converting date and/or time from character string."_s;
    QTest::newRow("day-first and month-first forms are refused")
        << dates + u"insert into R values ('03/06/2010')"_s << none
        << u"Conversion failed when converting date and/or time from character string."_s;
    QTest::newRow("number past 9999")
        << dates + u"insert into R values (3000000)"_s << none
        << u"Arithmetic overflow error converting expression to data type datetime."_s;
    QTest::newRow("arithmetic on a datetime is refused")
        << dates + u"select D + 1 from R"_s << none << u"Arithmetic on datetime values is not supported."_s;
}

void tst_Tsql::answersAsTheServerGivesThem()
{
    QFETCH(QString, sql);
    QFETCH(QVariantHash, params);
    QFETCH(QString, answer);
    QString got;
    try {
        ExecOptions options;
        options.params = params;
        got = engine::admin::execute(server, u"FIRMADB"_s, sql, options).rows.value(0).value(0).toString();
    } catch (const EngineError& e) {
        got = e.message();
    }
    QCOMPARE(got, answer);
}

namespace {

// The first value of the last result of sql on FIRMADB, or the error's text.
QString answerOf(const QString& sql)
{
    try {
        return engine::admin::execute(server, u"FIRMADB"_s, sql).rows.value(0).value(0).toString();
    } catch (const EngineError& e) {
        return e.message();
    }
}

const QString twoColumns = u"create table U (A int, S varchar(5)) insert into U values (1, 'x') "_s;

} // namespace

void tst_Tsql::serverTextsNeverSqlites_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("answer");
    const QString oneColumn =
        u"Only one expression can be specified in the select list when the subquery is not "
        "introduced with EXISTS."_s;
    QTest::newRow("an IN subquery of two columns")
        << twoColumns + u"select 1 where 1 in (select A, S from U)"_s << oneColumn;
    QTest::newRow("a value subquery of two columns") << u"select (select 1, 2)"_s << oneColumn;
    QTest::newRow("a value subquery of * over two columns")
        << twoColumns + u"select (select * from U)"_s << oneColumn;
    QTest::newRow("EXISTS takes any width")
        << twoColumns + u"select 1 where exists (select * from U)"_s << u"1"_s;
    QTest::newRow("fewer values than the columns named")
        << twoColumns + u"insert into U (A, S) values (1)"_s
        << u"There are more columns in the INSERT statement than values specified in the VALUES clause. The "
           "number of values in the VALUES clause must match the number of columns specified in the INSERT "
           "statement."_s;
    QTest::newRow("more values than the columns named")
        << twoColumns + u"insert into U (A) values (1, 'y')"_s
        << u"There are fewer columns in the INSERT statement than values specified in the VALUES clause. The "
           "number of values in the VALUES clause must match the number of columns specified in the INSERT "
           "statement."_s;
    QTest::newRow("an INSERT's SELECT wider than the columns named")
        << twoColumns + u"insert into U (A) select 1, 2"_s
        << u"The select list for the INSERT statement contains more items than the insert list. The number "
           u"of "
           "SELECT values must match the number of INSERT columns."_s;
    QTest::newRow("an INSERT's SELECT narrower than the columns named")
        << twoColumns + u"insert into U (A, S) select 1"_s
        << u"The select list for the INSERT statement contains fewer items than the insert list. The number "
           u"of "
           "SELECT values must match the number of INSERT columns."_s;
    QTest::newRow("an INSERT's SELECT of the wrong width without columns named")
        << twoColumns + u"insert into U select 1"_s
        << u"Insert Error: Column name or number of supplied values does not match table definition."_s;
    QTest::newRow("a unique index over rows holding a key twice")
        << twoColumns + u"insert into U values (2, 'x') create unique index UX on U (S)"_s
        << u"The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object "
           "name 'dbo.U' and the index name 'UX'. The duplicate key value is (x)."_s;
    QTest::newRow("a unique constraint over rows holding NULL twice")
        << twoColumns + u"insert into U values (2, null) insert into U values (3, null) "
                        "alter table U add constraint UQ_S unique (S)"_s
        << u"The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object "
           "name 'dbo.U' and the index name 'UQ_S'. The duplicate key value is (<NULL>)."_s;
    QTest::newRow("HAVING over a column outside GROUP BY")
        << twoColumns + u"select count(*) from U having A > 0"_s
        << u"Column 'U.A' is invalid in the HAVING clause because it is not contained in either an aggregate "
           "function or the GROUP BY clause."_s;
    QTest::newRow("a column outside GROUP BY in the select list")
        << twoColumns + u"select A, S from U group by A"_s
        << u"Column 'U.S' is invalid in the select list because it is not contained in either an aggregate "
           "function or the GROUP BY clause."_s;
    QTest::newRow("a column beside an aggregate without GROUP BY")
        << twoColumns + u"select A, count(*) from U"_s
        << u"Column 'U.A' is invalid in the select list because it is not contained in either an aggregate "
           "function or the GROUP BY clause."_s;
    QTest::newRow("an expression of GROUP BY columns is one value a group")
        << twoColumns + u"select A + 1, count(*) from U group by A"_s << u"2"_s;
    QTest::newRow("an aggregate of an aggregate")
        << twoColumns + u"select count(count(*)) from U"_s
        << u"Cannot perform an aggregate function on an expression containing an aggregate or a subquery."_s;
    QTest::newRow("an aggregate in WHERE")
        << twoColumns + u"select A from U where count(*) > 0"_s
        << u"An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
           u"HAVING "
           "clause or a select list, and the column being aggregated is an outer reference."_s;
    QTest::newRow("an aggregate in a subquery of WHERE")
        << twoColumns + u"select A from U where A = (select max(A) from U)"_s << u"1"_s;
    QTest::newRow("ORDER BY a position past the select list")
        << twoColumns + u"select A from U order by 9"_s
        << u"The ORDER BY position number 9 is out of range of the number of items in the select list."_s;
    QTest::newRow("ORDER BY a position within the select list")
        << twoColumns + u"select S, A from U order by 2"_s << u"x"_s;
    QTest::newRow("a UNION of one and two columns")
        << u"select 1 union select 1, 2"_s
        << u"All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of "
           "expressions in their target lists."_s;
    QTest::newRow("a text holding %1 is quoted as it was")
        << u"select 'abc %1 x"_s
        << u"Unclosed quotation mark after the character string 'abc %1 x' (line 1, character 8)."_s;
    QTest::newRow("a name holding %2 is quoted as it was")
        << u"select [a%2b] from MODUL1"_s << u"Invalid column name 'a%2b'."_s;
}

void tst_Tsql::serverTextsNeverSqlites()
{
    QFETCH(QString, sql);
    QFETCH(QString, answer);
    QCOMPARE(answerOf(sql), answer);
}

void tst_Tsql::limitsAsTheServerHasThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("answer");
    const QString overflow = u"Arithmetic overflow error converting expression to data type int."_s;
    QTest::newRow("128 levels of parentheses run")
        << u"select "_s + QString(128, u'(') + u"2"_s + QString(128, u')') << u"2"_s;
    QTest::newRow("129 levels of parentheses are too deep")
        << u"select "_s + QString(129, u'(') + u"2"_s + QString(129, u')')
        << u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
           "smaller queries."_s;
    const QString longest(128, u'n');
    QTest::newRow("a name of 128 characters is taken")
        << u"create table [%1] (A int) select count(*) from [%1]"_s.arg(longest) << u"0"_s;
    QTest::newRow("a name of 129 characters is refused")
        << u"create table [%1x] (A int)"_s.arg(longest)
        << u"The identifier that starts with '%1' is too long. Maximum length is 128."_s.arg(longest);
    QTest::newRow("a variable of 129 characters is refused")
        << u"select @%1"_s.arg(longest)
        << u"The identifier that starts with '@%1' is too long. Maximum length is 128."_s.arg(
               longest.left(127));
    QTest::newRow("negating the smallest int overflows") << u"select -(-2147483647 - 1)"_s << overflow;
    QTest::newRow("abs of the smallest int overflows") << u"select abs(-2147483647 - 1)"_s << overflow;
    QTest::newRow("negating within the range") << u"select -(-2147483647)"_s << u"2147483647"_s;
    QTest::newRow("abs within the range") << u"select abs(-7)"_s << u"7"_s;
    QTest::newRow("the smallest int as a literal") << u"select -2147483648"_s << u"-2147483648"_s;
    QTest::newRow("a negative TOP is refused")
        << u"select top (-1) 1"_s << u"A TOP N value may not be negative."_s;
    QTest::newRow("TOP 0 gives no row") << u"select top 0 1"_s << QString();
    QTest::newRow("substring of a negative length is refused")
        << u"select substring('abc', 0, -1)"_s
        << u"Invalid length parameter passed to the LEFT or SUBSTRING function."_s;
    QTest::newRow("substring from 0 counts the place before the first character")
        << u"select substring('abc', 0, 2)"_s << u"a"_s;
    QTest::newRow("substring from before the start takes what reaches into the text")
        << u"select substring('abc', -1, 3)"_s << u"a"_s;
    QTest::newRow("substring past the end is empty")
        << u"select isnull(substring('abc', 5, 2), 'null')"_s << QString();
    QTest::newRow("substring reaching past the end stops at it")
        << u"select substring('abc', 2, 100)"_s << u"bc"_s;
}

void tst_Tsql::limitsAsTheServerHasThem()
{
    QFETCH(QString, sql);
    QFETCH(QString, answer);
    QCOMPARE(answerOf(sql), answer);
}

void tst_Tsql::smallAnswersAsTheServerGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("answer");
    const QString dates = u"create table R (D datetime) "_s;
    QTest::newRow("a datetime takes three digits of fraction")
        << dates + u"insert into R values ('2010-06-03 10:00:00.123') select D from R"_s
        << u"2010-06-03T10:00:00.123"_s;
    QTest::newRow("a datetime refuses four digits of fraction")
        << dates + u"insert into R values ('2010-06-03 10:00:00.1234')"_s
        << u"Conversion failed when converting date and/or time from character string."_s;
    const QString chars = u"create table R (C char(5)) insert into R values ('ab') "_s;
    QTest::newRow("char(n) is padded in an expression") << chars + u"select C + 'x' from R"_s << u"ab   x"_s;
    QTest::newRow("datalength of char(n) counts its padding")
        << chars + u"select datalength(C) from R"_s << u"5"_s;
    QTest::newRow("len of char(n) leaves the padding out") << chars + u"select len(C) from R"_s << u"2"_s;
    QTest::newRow("char(n) compares without its padding")
        << chars + u"select count(*) from R where C = 'ab' and C like 'ab' and C in ('ab')"_s << u"1"_s;
    const QString nulls = u"create table R (A int, B varchar(3)) create unique index UX on R (A, B) "_s;
    QTest::newRow("a unique index takes NULLs for equal")
        << nulls + u"insert into R values (null, null) insert into R values (null, null)"_s
        << u"Cannot insert duplicate key row in object 'dbo.R' with unique index 'UX'."_s;
    QTest::newRow("a unique index tells NULL from a value")
        << nulls + u"insert into R values (null, null) insert into R values (null, '') "
                   "insert into R values (0, null) select count(*) from R"_s
        << u"3"_s;
    QTest::newRow("a unique constraint takes NULLs for equal")
        << u"create table R (A int, constraint UQ_A unique (A)) insert into R values (null) "
           "insert into R values (null)"_s
        << u"Violation of UNIQUE KEY constraint 'UQ_A'. Cannot insert duplicate key in object 'dbo.R'."_s;
    QTest::newRow("a unique index on nullable text ignores case")
        << nulls + u"insert into R values (1, 'a') insert into R values (1, 'A')"_s
        << u"Cannot insert duplicate key row in object 'dbo.R' with unique index 'UX'."_s;
    QTest::newRow("a default rebuilds a table with its NULL-equal index")
        << nulls + u"alter table R add constraint DF_A default (5) for A insert into R (B) values (null) "
                   "insert into R (A) values (null) insert into R (A, B) values (null, null)"_s
        << u"Cannot insert duplicate key row in object 'dbo.R' with unique index 'UX'."_s;
    QTest::newRow("a signed default is taken")
        << u"create table R (A int default -1, B int) insert into R (B) values (1) select A from R"_s
        << u"-1"_s;
    QTest::newRow("a signed default added later is taken")
        << u"create table R (A int, B int) alter table R add constraint DF_A default -2 for A "
           "insert into R (B) values (1) select A from R"_s
        << u"-2"_s;
}

void tst_Tsql::smallAnswersAsTheServerGivesThem()
{
    QFETCH(QString, sql);
    QFETCH(QString, answer);
    QCOMPARE(answerOf(sql), answer);
}

void tst_Tsql::defaultGetdateLandsOnTheServersTicks()
{
    // The milliseconds of one default are 0, 3 or 7 by chance three times in ten: ten rows leave a fault
    // unseen once in 170 000 runs.
    QString sql = u"create table G (A int, D datetime default getdate())"_s;
    for (int i = 0; i < 10; ++i)
        sql += u" insert into G (A) values (%1)"_s.arg(i);
    rows(u"FIRMADB"_s, sql);
    const QList<QVariantList> stored = rows(u"FIRMADB"_s, u"select D from G"_s);
    QCOMPARE(stored.size(), 10);
    for (const QVariantList& row : stored) {
        const QString text = row.value(0).toString();
        QVERIFY2(QStringList({u"0"_s, u"3"_s, u"7"_s}).contains(text.right(1)), qPrintable(text));
        // The value read back finds its row.
        QVERIFY(scalar(u"FIRMADB"_s, u"select count(*) from G where D = '%1'"_s.arg(text)).toInt() >= 1);
    }
}

void tst_Tsql::permissions_data()
{
    QTest::addColumn<QString>("login"); // each has the password "pw"
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message"); // empty: allowed
    QTest::addColumn<QString>("check");   // a query on master whose first value must be 1 afterwards
    const QString denied = u"User does not have permission to perform this action."_s;
    QTest::newRow("plain login may not create databases")
        << "PLAIN"
        << "master"
        << "CREATE DATABASE P1" << u"CREATE DATABASE permission denied in database 'master'."_s
        << "select count(*) + 1 from sysdatabases where name = 'P1'";
    QTest::newRow("dbcreator creates and owns its database")
        << "CREATOR"
        << "master"
        << "CREATE DATABASE C1 USE C1 CREATE TABLE T (A int)"
        << ""
        << "select count(*) from sysdatabases where name = 'C1'";
    QTest::newRow("plain login may not make tables in another's database")
        << "PLAIN"
        << "FIRMADB"
        << "CREATE TABLE T (A int)" << u"CREATE TABLE permission denied in database 'FIRMADB'."_s
        << "select count(*) + 1 from FIRMADB..sysobjects where name = 'T'";
    QTest::newRow("plain login may not add keys")
        << "PLAIN"
        << "FIRMADB"
        << "ALTER TABLE MODUL1 ADD CONSTRAINT UQ_T UNIQUE (TARIH)"
        << u"ALTER TABLE permission denied in database 'FIRMADB'."_s
        << "select count(*) + 1 from FIRMADB..sysobjects where name = 'UQ_T'";
    QTest::newRow("plain login reads and writes module tables")
        << "PLAIN"
        << "FIRMADB"
        << "insert into MODUL1 (VERSION) values ('1') delete from MODUL1"
        << ""
        << "select 1";
    QTest::newRow("plain login may not create logins")
        << "PLAIN"
        << "master"
        << "exec sp_addlogin 'L1', 'pw'" << denied << "select count(*) + 1 from syslogins where name = 'L1'";
    QTest::newRow("securityadmin creates logins and sets their language")
        << "SECADM"
        << "master"
        << "exec sp_addlogin 'L1', 'pw' exec sp_defaultlanguage 'L1', 'Turkish'"
        << ""
        << "select count(*) from syslogins where name = 'L1' and language = 'Türkçe'";
    QTest::newRow("plain login may not set a language")
        << "PLAIN"
        << "master"
        << "exec sp_defaultlanguage 'PLAIN', 'Turkish'" << denied
        << "select count(*) from syslogins where name = 'PLAIN' and language = 'us_english'";
    QTest::newRow("a role's member adds others to it")
        << "CREATOR"
        << "master"
        << "exec sp_addsrvrolemember 'PLAIN', 'dbcreator'"
        << ""
        << "select dbcreator from syslogins where name = 'PLAIN'";
    QTest::newRow("securityadmin may not hand out sysadmin")
        << "SECADM"
        << "master"
        << "exec sp_addsrvrolemember 'SECADM', 'sysadmin'" << denied
        << "select 1 - sysadmin from syslogins where name = 'SECADM'";
    QTest::newRow("sysadmin may do all")
        << "BOSS"
        << "FIRMADB"
        << "CREATE TABLE T (A int) exec sp_addsrvrolemember 'PLAIN', 'bulkadmin'"
        << ""
        << "select bulkadmin from syslogins where name = 'PLAIN'";
}

void tst_Tsql::permissions()
{
    QFETCH(QString, login);
    QFETCH(QString, database);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, check);
    for (const QString& name : {u"PLAIN"_s, u"CREATOR"_s, u"SECADM"_s, u"BOSS"_s})
        engine::admin::execute(server, u"master"_s, u"exec sp_addlogin :n, 'pw'"_s,
                               {{}, {}, {{u"n"_s, name}}});
    engine::admin::execute(
        server, u"master"_s,
        u"exec sp_addsrvrolemember 'CREATOR', 'dbcreator' exec sp_addsrvrolemember 'SECADM', "
        "'securityadmin' exec sp_addsrvrolemember 'BOSS', 'sysadmin'"_s);
    ExecOptions options{login, u"pw"_s, {}};
    QCOMPARE(errorOf([&] { engine::admin::execute(server, database, sql, options); }),
             message.isEmpty() ? noEngineError : message);
    QCOMPARE(scalar(u"master"_s, check).toInt(), 1);
    options.password = u"wrong"_s;
    QCOMPARE(errorOf([&] { engine::admin::execute(server, database, u"select 1"_s, options); }),
             u"Login failed for user '%1'."_s.arg(login));
}

void tst_Tsql::internalTablesReachNoLogin_data()
{
    QTest::addColumn<QString>("login"); // BOSS is sysadmin, PLAIN has no role; both with the password "pw"
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("component"); // query, admin, procedure, table read, table append
    QTest::addColumn<QString>("object");    // a table name, or the statement for query and admin
    QTest::addColumn<QString>("message");   // empty: allowed
    const auto invalid = [](const QString& name) { return u"Invalid object name '%1'."_s.arg(name); };
    QTest::newRow("the Table component reads no login hash, not even for sysadmin")
        << "BOSS"
        << "master"
        << "table read"
        << "velka_logins" << invalid(u"velka_logins"_s);
    QTest::newRow("the Table component appends no login") << "PLAIN"
                                                          << "master"
                                                          << "table append"
                                                          << "velka_logins" << invalid(u"velka_logins"_s);
    QTest::newRow("an attached master is not reached by its bare table names")
        << "PLAIN"
        << "FIRMADB"
        << "table append"
        << "VELKA_LOGINS" << invalid(u"VELKA_LOGINS"_s);
    QTest::newRow("the Table component registers no database")
        << "PLAIN"
        << "master"
        << "table append"
        << "velka_databases" << invalid(u"velka_databases"_s);
    QTest::newRow("the Table component reads no catalogue") << "BOSS"
                                                            << "FIRMADB"
                                                            << "table read"
                                                            << "velka_objects" << invalid(u"velka_objects"_s);
    QTest::newRow("the Table component reads no SQLite schema")
        << "BOSS"
        << "FIRMADB"
        << "table read"
        << "sqlite_master" << invalid(u"sqlite_master"_s);
    QTest::newRow("a name the catalogue does not hold is not reached")
        << "BOSS"
        << "FIRMADB"
        << "table read"
        << "no_such_table" << invalid(u"no_such_table"_s);
    QTest::newRow("the Table component reads and appends module rows as SQL does") << "PLAIN"
                                                                                   << "FIRMADB"
                                                                                   << "table append"
                                                                                   << "MODUL1"
                                                                                   << "";
    QTest::newRow("a query reads no login hash")
        << "BOSS"
        << "FIRMADB"
        << "query"
        << "select hash from master..velka_logins" << invalid(u"master..velka_logins"_s);
    QTest::newRow("a query changes no login")
        << "PLAIN"
        << "master"
        << "query"
        << "update velka_logins set roles = 1" << invalid(u"velka_logins"_s);
    QTest::newRow("a query reads no SQLite schema")
        << "BOSS"
        << "FIRMADB"
        << "query"
        << "select * from sqlite_master" << invalid(u"sqlite_master"_s);
    QTest::newRow("engineadmin exec with a login reaches no internal table")
        << "PLAIN"
        << "master"
        << "admin"
        << "insert into velka_databases (name, file) values ('X', 'x.db')" << invalid(u"velka_databases"_s);
    QTest::newRow("a stored procedure call reaches no internal table")
        << "BOSS"
        << "master"
        << "procedure"
        << "velka_logins" << u"Could not find stored procedure 'velka_logins'."_s;
}

void tst_Tsql::internalTablesReachNoLogin()
{
    QFETCH(QString, login);
    QFETCH(QString, database);
    QFETCH(QString, component);
    QFETCH(QString, object);
    QFETCH(QString, message);
    for (const QString& name : {u"PLAIN"_s, u"BOSS"_s})
        engine::admin::execute(server, u"master"_s, u"exec sp_addlogin :n, 'pw'"_s,
                               {{}, {}, {{u"n"_s, name}}});
    engine::admin::execute(server, u"master"_s, u"exec sp_addsrvrolemember 'BOSS', 'sysadmin'"_s);
    const int logins = scalar(u"master"_s, u"select count(*) from syslogins"_s).toInt();
    const QString error = errorOf([&] {
        if (component == u"admin"_s) {
            engine::admin::execute(server, database, object, ExecOptions{login, u"pw"_s, {}});
            return;
        }
        auto db = mssqlDatabase(u"dbRights"_s, EngineFixture::localParams(server, database, login, u"pw"_s));
        db->open();
        // master attached to the connection, as the system views attach it.
        execSql(*db, u"select count(*) from master..sysdatabases"_s);
        if (component == u"query"_s) {
            execSql(*db, object);
        } else if (component == u"procedure"_s) {
            StoredProc proc;
            proc.setDatabase(db.get());
            proc.setStoredProcName(object);
            proc.prepare();
            proc.execProc();
        } else {
            engine::Table table;
            table.setDatabase(db.get());
            table.setTableName(object);
            table.open();
            if (component == u"table append"_s) {
                table.append();
                table.setField(u"VERSION"_s, u"X"_s);
                table.post();
            }
        }
    });
    QCOMPARE(error, message.isEmpty() ? noEngineError : message);
    QCOMPARE(scalar(u"master"_s, u"select count(*) from syslogins"_s).toInt(), logins);
    QCOMPARE(scalar(u"master"_s, u"select count(*) from sysdatabases where name = 'X'"_s).toInt(), 0);
}

void tst_Tsql::failingStatementEndsBatchKeepingEarlierOnes()
{
    const QString error = errorOf([] {
        engine::admin::execute(server, u"FIRMADB"_s,
                               u"insert into MODUL1 (VERSION) values ('1');\n"
                               "create table HALF (A int, B nosuchtype);\n"
                               "insert into MODUL1 (VERSION) values ('2')"_s);
    });
    // A batch that does not parse runs nothing.
    QCOMPARE(error, u"Column, parameter, or variable #1: Cannot find data type nosuchtype."_s);
    QCOMPARE(scalar(u"FIRMADB"_s, u"select count(*) from MODUL1"_s).toInt(), 0);
    const QString runError = errorOf([] {
        engine::admin::execute(
            server, u"FIRMADB"_s,
            u"insert into MODUL1 (VERSION) values ('1')\n"
            "create table HALF (A int primary key, B text, constraint PK2 primary key (B))\n"
            "insert into MODUL1 (VERSION) values ('2')"_s);
    });
    QCOMPARE(runError, u"Cannot add multiple PRIMARY KEY constraints to table 'HALF'."_s);
    QCOMPARE(scalar(u"FIRMADB"_s, u"select max(VERSION) from MODUL1"_s).toString(), u"1"_s);
    // No half-made table.
    QCOMPARE(scalar(u"FIRMADB"_s, u"select count(*) from sysobjects where name = 'HALF' or parent_obj > 1"_s)
                 .toInt(),
             0);
    engine::admin::execute(server, u"FIRMADB"_s, u"create table HALF (A int)"_s);
}

void tst_Tsql::systemProceduresThroughExec()
{
    engine::admin::execute(
        server, u"master"_s,
        u"EXEC dbo.sp_addlogin @loginame = N'KULLANICI', @passwd = :pw, @defdb = N'FIRMADB', "
        "@deflanguage = N'Turkish'"_s,
        {{}, {}, {{u"PW"_s, u"gizli"_s}}});
    engine::admin::execute(server, u"master"_s,
                           u"EXECUTE master.dbo.sp_addsrvrolemember 'kullanici', 'diskadmin'"_s);
    ExecOptions asLogin{u"KULLANICI"_s, u"gizli"_s, {}};
    const engine::admin::ResultTable table = engine::admin::execute(
        server, u"FIRMADB"_s,
        u"select loginname, dbname, language, diskadmin, sysadmin from master..syslogins where "
        "name = suser_sname()"_s,
        asLogin);
    QCOMPARE(table.columns.first(), u"loginname"_s);
    QCOMPARE(table.rows.value(0),
             (QVariantList{u"KULLANICI"_s, u"FIRMADB"_s, u"Türkçe"_s, qlonglong(1), qlonglong(0)}));
}

void tst_Tsql::mangledBatchesEndInSuccessOrError()
{
    QStringList batches{createFirmaDb(u"MANGLED"_s).join(u'\n'), createFirmalar(u"FIRMADB"_s).join(u'\n'),
                        createModulGun(u"FIRMADB"_s, u"MODULX"_s).join(u'\n'), edition18Batch().join(u'\n'),
                        u"SELECT count(*) as VAR FROM master..syslogins WHERE name=:Uadi"_s};
    const QString noise = u"()[]'\"-/*:;,.@ =N0x9aZ\n\t"_s;
    QRandomGenerator random(20261215);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        QString sql = batches.at(random.bounded(int(batches.size())));
        switch (random.bounded(3)) {
        case 0:
            sql = sql.left(random.bounded(int(sql.size()) + 1));
            break;
        case 1: {
            const int from = random.bounded(int(sql.size()));
            sql.insert(from, sql.mid(from, random.bounded(40)));
            break;
        }
        default:
            for (int flips = 1 + random.bounded(3); flips > 0; --flips)
                sql[random.bounded(int(sql.size()))] = noise.at(random.bounded(int(noise.size())));
            break;
        }
        try {
            engine::admin::execute(server, u"FIRMADB"_s, sql,
                                   {{},
                                    {},
                                    {{u"FirmaDB"_s, u"MANGLED"_s},
                                     {u"Modul"_s, u"MODULX"_s},
                                     {u"Uadi"_s, u"sa"_s},
                                     {u"Cihaz"_s, u"C"_s}}});
        } catch (const EngineError& e) {
            QVERIFY(!e.message().isEmpty());
            ++failures;
        }
    }
    QVERIFY(failures > 0);
    // Every table the catalogue knows is there with its columns, and the file is sound.
    for (const QVariantList& table : rows(u"FIRMADB"_s, u"select name from sysobjects where xtype = 'U'"_s)) {
        const QString name = table.value(0).toString();
        QVERIFY2(errorOf([&] { rows(u"FIRMADB"_s, u"select * from [%1]"_s.arg(name)); }) == noEngineError,
                 qPrintable(name));
    }
    QCOMPARE(scalar(u"FIRMADB"_s,
                    u"select count(*) from sysobjects where parent_obj <> 0 and parent_obj not in "
                    "(select id from sysobjects where xtype = 'U')"_s)
                 .toInt(),
             0);
}

namespace {

// An eighth of the usual stack, as small as a thread's may be; code built with AddressSanitizer takes about
// eight times the stack per call.
#if defined(__SANITIZE_ADDRESS__)
constexpr int smallStackKiB = 8192;
#else
constexpr int smallStackKiB = 1024;
#endif

QString repeated(const QString& part, int times)
{
    QString text;
    text.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

} // namespace

void tst_Tsql::nestingEndsCleanlyUnderASmallStack_data()
{
    QTest::addColumn<QString>("sql");
    // The server's message, or empty when the batch runs.
    QTest::addColumn<QString>("message");
    const QString tooDeep =
        u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
        "up into smaller queries."_s;
    const auto unionChain = [](int terms) {
        return u"select 1 as x"_s + repeated(u" union all select 1"_s, terms - 1);
    };
    QTest::newRow("a UNION chain as long as SQLite takes runs") << unionChain(500) << QString();
    QTest::newRow("a longer UNION chain fails") << unionChain(501) << tooDeep;
    QTest::newRow("a UNION chain of 12000 terms fails") << unionChain(12000) << tooDeep;
    QTest::newRow("parentheses within the bound run")
        << u"select "_s + repeated(u"("_s, 40) + u'1' + repeated(u")"_s, 40) << QString();
    QTest::newRow("parentheses nested too deeply")
        << u"select "_s + repeated(u"("_s, 100000) + u'1' + repeated(u")"_s, 100000) << tooDeep;
    QTest::newRow("arithmetic in 128 levels of parentheses runs")
        << u"select "_s + repeated(u"(1+"_s, 127) + u'1' + repeated(u")"_s, 127) << QString();
    QTest::newRow("10 levels of IN subqueries run")
        << repeated(u"select 1 where 1 in ("_s, 10) + u"select 1"_s + repeated(u")"_s, 10) << QString();
    QTest::newRow("11 levels of IN subqueries are past what SQLite takes")
        << repeated(u"select 1 where 1 in ("_s, 11) + u"select 1"_s + repeated(u")"_s, 11) << tooDeep;
    QTest::newRow("subqueries within the bound run")
        << repeated(u"select ("_s, 10) + u"select 1"_s + repeated(u")"_s, 10) << QString();
    QTest::newRow("subqueries nested too deeply")
        << repeated(u"select ("_s, 20000) + u"select 1"_s + repeated(u")"_s, 20000) << tooDeep;
    QTest::newRow("IN subqueries nested too deeply")
        << repeated(u"select 1 where 1 in ("_s, 20000) + u"select 1"_s + repeated(u")"_s, 20000) << tooDeep;
    QTest::newRow("EXISTS nested too deeply")
        << repeated(u"select 1 where exists ("_s, 20000) + u"select 1"_s + repeated(u")"_s, 20000) << tooDeep;
    QTest::newRow("IF inside IF too deeply") << repeated(u"if 1=1 "_s, 20000) + u"select 1"_s << tooDeep;
    QTest::newRow("ELSE IF chain too long")
        << repeated(u"if 1=0 select 0 else "_s, 20000) + u"select 1"_s << tooDeep;
    QTest::newRow("blocks nested too deeply") << repeated(u"begin "_s, 20000) << tooDeep;
    QTest::newRow("negations nested too deeply")
        << u"select 1 where "_s + repeated(u"not "_s, 20000) << tooDeep;
    QTest::newRow("signs nested too deeply") << u"select "_s + repeated(u"- "_s, 100000) + u'1' << tooDeep;
    QTest::newRow("a chain of 50 operators runs") << u"select 1"_s + repeated(u"+1"_s, 50) << QString();
    QTest::newRow("a chain of 500 mixed operators runs")
        << u"select 1"_s + repeated(u"+2-1"_s, 250) << QString();
    QTest::newRow("operator chain too long") << u"select 1"_s + repeated(u"+1"_s, 100000) << tooDeep;
    QTest::newRow("AND chain too long")
        << u"select 1 where 1=1"_s + repeated(u" and 1=1"_s, 100000) << tooDeep;
    QTest::newRow("column default nested too deeply")
        << u"create table D (A int default "_s + repeated(u"("_s, 100000) + u'1' + repeated(u")"_s, 100000) +
               u')'
        << tooDeep;
}

void tst_Tsql::nestingEndsCleanlyUnderASmallStack()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    // The batch comes on standard input, past any limit of the command line.
    const EngineAdminRun run =
        runEngineAdmin(m_fixture->configPath(), {u"exec"_s, u"--file"_s, u"-"_s, server, u"FIRMADB"_s},
                       sql.toUtf8(), smallStackKiB);
    QVERIFY2(run.finished, qPrintable(u"the tool did not end by itself: "_s + run.err));
    if (message.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed(), u"engineadmin: "_s + message);
    }
}

QTEST_GUILESS_MAIN(tst_Tsql)
#include "tst_tsql.moc"
