// The main form's web update: storing archives, the proxy, the downloader and the version list (unit uAna).

#include "uAna.h"

#include "HttpClient.h"
#include "Proxy.h"
#include "RegionalDate.h"
#include "Texts.h"
#include "ULog.h"
#include "VersionList.h"
#include "app/DownloadCommand.h"
#include "app/ProgramFolder.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uUzakSQL.h"
#include "uWeb.h"

#include "app/Application.h"
#include "app/Codepage1254.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "app/gui/Cursor.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"
#include "platform/process.h"
#include "platform/system.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include <exception>

using namespace Qt::StringLiterals;

bool ProxyInUse = false;
QString ProxyHost;
QString ProxyPortText;
QString WgetProxySwitch;

void TfAna::TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                           const QString& ModuleName, bool ShownOnWebForm)
{
    const QString archive = programFolder() + u"/TEMP/"_s + ModuleName + u".tmp"_s;
    engine::Database& database = *dbTempToYerelSQL;
    const auto discard = [this, &database] {
        tblTempToYerelSql->close(); // discards a record that was not posted
        if (database.inTransaction()) {
            try {
                database.rollback();
            } catch (const std::exception&) {
                // The connection is gone, and with it the unfinished work.
            }
        }
    };
    try {
        // The delete and the new row are one unit of work: a failure while storing keeps the previous
        // release, which may be the site's only copy of it.
        database.startTransaction();
        Query.close();
        Query.sql().clear();
        Query.sql() << u"Delete From "_s + ModuleName;
        Query.execSql();

        tblTempToYerelSql->close();
        tblTempToYerelSql->setTableName(ModuleName);
        tblTempToYerelSql->open();
        tblTempToYerelSql->append();
        tblTempToYerelSql->setField(u"VERSION"_s, Version);
        // A release without a date is stored with the zero date, 30.12.1899, as other readers of the table
        // expect.
        tblTempToYerelSql->setField(u"TARIH"_s,
                                    Date.isValid() ? Date : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        tblTempToYerelSql->loadBlobFromFile(u"DATA"_s, archive);
        QLabel* status = ShownOnWebForm ? (fWeb ? fWeb->lblAciklama : nullptr)
                                        : (fUzakSQL ? fUzakSQL->lblAciklama : nullptr);
        if (status)
            status->setText(ModuleName + texts::moduleStoring());
        app::processMessages();
        // A cancel confirmed while the label painted ends the program before the new row is posted: the
        // delete goes back with the rest, so the table keeps its previous release rather than none.
        if (app::application().terminated()) {
            discard();
            return;
        }
        tblTempToYerelSql->post();
        database.commit();
    } catch (const std::exception&) {
        discard();
        WriteLog(ModuleName + texts::logStoreFailed());
        return;
    }
    // Packing rewrites the whole table and cannot run inside the transaction, so it follows the commit.
    if (edition().DbDriver == u"PARADOX"_s) {
        try {
            tblPack->close();
            tblPack->setTableName(ModuleName);
            ParadoxPack(*tblPack);
        } catch (const std::exception&) {
            // A failed pack only leaves space unreclaimed; the new row is written.
        }
    }
}

void TfAna::ParadoxPack(engine::Table& Table)
{
    Table.open(); // a missing table raises here
    Table.close();
    engine::Session::packTable(Table.databaseName(), Table.tableName());
    Table.open();
}

bool TfAna::GetProxy(QString& Host, int& Port, bool& Enabled)
{
    return proxy::readInternetSettings(Host, Port, Enabled);
}

void TfAna::proxySetup()
{
    QString host;
    int port = 0;
    bool enabled = false;
    const bool found = GetProxy(host, port, enabled);
    const proxy::State state = proxy::stateFrom(found, host, port, enabled);
    ProxyInUse = state.inUse;
    ProxyHost = state.host;
    ProxyPortText = state.portText;
    WgetProxySwitch = state.wgetSwitch;
    if (ProxyInUse)
        proxy::writeWgetIni(programFolderFile(u"wget.ini"_s), state);
    if (ProxyInUse)
        IdHTTP1->setProxy(ProxyHost, ProxyPortText.toInt());
    else
        IdHTTP1->setProxy(QString(), 0);
}

bool TfAna::GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize)
{
    try {
        if (fWeb) {
            fWeb->ggModul->setValue(0);
            fWeb->ggModul->setMaximum(ExpectedSize);
        }
        platform::removeUrlFromCache(Url.toStdString());
        return RunAndWait(downloaderCommandLine(Url, FileName, WgetProxySwitch), platform::showStateShow) ==
               0;
    } catch (const std::exception&) {
        WriteLog(QFileInfo(FileName).fileName() + texts::logDownloadFailed());
        return false;
    }
}

void TfAna::WebModul_Versiyonlarini_Bul()
{
    EditionRecord& r = edition();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.WebVersionDates[i] = QDateTime();
    const app::HourglassCursor hourglass;
    // Without the update server's address the request would go to a relative address: the setting's own
    // message says what is missing, and the update goes on as for a server out of reach.
    try {
        app::siteSettings().require(siteKeys::updateServerRoot());
    } catch (const std::exception& e) {
        app::showError(QString::fromStdString(e.what()));
        app::warning(texts::webPageNotFound());
        return;
    }
    QStringList lines;
    try {
        lines = splitLines(app::fromCp1254(IdHTTP1->get(r.WebBaseUrl + u"Versiyonlar.txt"_s).body));
    } catch (const HttpError&) {
        app::warning(texts::webPageNotFound());
        return;
    }
    for (int i = 0; i < r.ModuleCount; ++i) {
        ListeDegerBul(lines, r.ModuleNames[i] + u"="_s, r.WebVersions[i]);
        QString date;
        ListeDegerBul(lines, r.ModuleNames[i] + u"_TARIH="_s, date);
        const QDateTime parsed = regionalShortDate(date);
        if (parsed.isValid())
            r.WebVersionDates[i] = parsed;
    }
}

void TfAna::YerelModul_Versiyonlarini_Bul()
{
    EditionRecord& r = edition();
    YerelSQLParametreBaglan(*dbYerelSQL);
    qrySqlVer->close();
    qrySqlVer->setDatabase(dbYerelSQL);
    for (int i = 0; i < r.ModuleCount; ++i) {
        TVersionTarih found;
        VersiyonBulSQL(*qrySqlVer, r.ModuleNames[i], found);
        r.LocalVersions[i] = found.Version;
    }
}

void TfAna::WebToBayiSQL()
{
    EditionRecord& r = edition();
    WebModul_Versiyonlarini_Bul();
    YerelModul_Versiyonlarini_Bul();
    for (int i = 0; i < r.ModuleCount; ++i)
        r.ModuleSelected[i] = VersiyonKarsilastir(r.LocalVersions[i], r.WebVersions[i]);

    if (fWeb)
        fWeb->closeByProgram(); // frees itself once its running handler, if any, has returned
    fWeb = new TfWeb();         // owned by the application; frees itself when closed
    fWeb->cboxModuller->clear();
    for (int i = 0; i < r.ModuleCount; ++i)
        addModuleItem(fWeb->cboxModuller, r.ModuleTitles[i], r.ModuleSelected[i]);
    if (!r.ModuleSelected.contains(true)) {
        app::information(texts::noUpdate());
        app::application().terminate();
    }
    fWeb->fitListToItems();
    hide();
    fWeb->show();
}
