#include "CompanyStatements.h"

#include "app/AppTexts.h"
#include "app/Error.h"
#include "app/TextLines.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The resource lives in a static library, so it is registered before its first read; the macro must stand
// outside any namespace.
static void registerCompanyResources()
{
    Q_INIT_RESOURCE(company);
}

namespace companyStatements {

QStringList QCreateFirmaDB()
{
    return {
        u"use master"_s,
        QString(),
        u"if not exists(select * from sysdatabases where name=:FirmaDB)"_s,
        u" CREATE DATABASE FIRMAVELKA"_s,
    };
}

QStringList QCreateFirmalar()
{
    return {
        u"USE FIRMAVELKA"_s,
        QString(),
        u"if not exists(select * from sysobjects where name='FIRMALAR')"_s,
        u"begin"_s,
        u"CREATE TABLE [dbo].[FIRMALAR] ("_s,
        u"\t[FIRMA_ADI] [varchar] (18) NULL ,"_s,
        u"\t[YILI] [varchar] (4) NULL ,"_s,
        u"\t[UNVANI] [varchar] (254) NULL ,"_s,
        u"\t[ALIASADI] [varchar] (22) NULL ,"_s,
        u"\t[TEL_NO1] [varchar] (17) NULL ,"_s,
        u"\t[TEL_NO2] [varchar] (17) NULL ,"_s,
        u"\t[FAKS] [varchar] (17) NULL ,"_s,
        u"\t[ADRES1] [varchar] (35) NULL ,"_s,
        u"\t[ADRES2] [varchar] (35) NULL ,"_s,
        u"\t[SEMT] [varchar] (35) NULL ,"_s,
        u"\t[ILI] [varchar] (35) NULL ,"_s,
        u"\t[SEVIYE] [varchar] (1) NULL ,"_s,
        u"\t[MUAVIN_HANE] [smallint] NULL ,"_s,
        u"\t[TALI_HANE] [smallint] NULL ,"_s,
        u"\t[DETAY_HANE] [smallint] NULL ,"_s,
        u"\t[FIS_TIP] [varchar] (1) NULL ,"_s,
        u"\t[TAHSILNO] [float] NULL ,"_s,
        u"\t[TEDIYENO] [float] NULL ,"_s,
        u"\t[MAHSUPNO] [float] NULL ,"_s,
        u"\t[ORTAKNO] [float] NULL ,"_s,
        u"\t[OZELNO] [float] NULL ,"_s,
        u"\t[AB7] [varchar] (1) NULL ,"_s,
        u"\t[AYRAC] [varchar] (1) NULL ,"_s,
        u"\t[ALFADURUM] [varchar] (1) NULL ,"_s,
        u"\t[DATABASE_NAME] [varchar] (80) NULL ,"_s,
        u"\t[FIRMA_ID] [varchar] (15) NULL ,"_s,
        u"\t[FIRMA_NO] [char] (1) NULL"_s,
        u") ON [PRIMARY]"_s,
        u" CREATE UNIQUE INDEX [FIRMALAR0] ON [dbo].[FIRMALAR]([FIRMA_ADI], [YILI]) ON [PRIMARY]"_s,
        u" CREATE INDEX [FIRMALAR1] ON [dbo].[FIRMALAR]([ALIASADI]) ON [PRIMARY]"_s,
        u"end"_s,
    };
}

QStringList QCreateModulGun()
{
    return {
        u"USE FIRMAVELKA"_s,
        QString(),
        u"if not exists(select * from sysobjects where name=:Modul) --2"_s,
        u"begin"_s,
        QString(),
        u"CREATE TABLE"_s,
        u"[dbo].[GUNCELVELKA]"_s,
        u"("_s,
        u"[VERSION] [varchar] (10) NOT NULL ,"_s,
        u"[TARIH] [datetime] NULL ,"_s,
        u"[DATA] [image] NULL"_s,
        u") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]"_s,
        QString(),
        u"ALTER TABLE"_s,
        u"[dbo].[GUNCELVELKA]"_s,
        u"WITH NOCHECK ADD CONSTRAINT"_s,
        u"[PK_GUNCELVELKA]"_s,
        u"PRIMARY KEY  NONCLUSTERED"_s,
        u"("_s,
        u"[VERSION]"_s,
        u")  ON [PRIMARY]"_s,
        QString(),
        u"end"_s,
    };
}

QStringList QUserBul()
{
    return {
        u"use master"_s,       QString(), u"SELECT count(*) as VAR"_s, u"FROM master..syslogins"_s,
        u"WHERE name=:Uadi"_s,
    };
}

QStringList QDilBul()
{
    return {u"SELECT langid,name FROM syslanguages WHERE langid=22"_s};
}

QStringList QTovra()
{
    registerCompanyResources();
    QFile file(u":/setup/QTovra.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw app::Error(app::texts::resourceUnreadable().arg(file.fileName()));
    return app::splitLines(QString::fromUtf8(file.readAll()));
}

} // namespace companyStatements
