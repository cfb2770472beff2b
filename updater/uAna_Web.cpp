// The main form's web update: storing archives, the proxy, the downloader and the version list (unit uAna).

#include "uAna.h"

#include "engine/query.h"
#include "engine/table.h"

bool ProxyInUse = false;
QString ProxyHost;
QString ProxyPortText;
QString WgetProxySwitch;

void TfAna::TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                           const QString& ModuleName, bool ShownOnWebForm)
{
    Q_UNUSED(Query);
    Q_UNUSED(Version);
    Q_UNUSED(Date);
    Q_UNUSED(ModuleName);
    Q_UNUSED(ShownOnWebForm);
}

void TfAna::ParadoxPack(engine::Table& Table)
{
    Q_UNUSED(Table);
}

bool TfAna::GetProxy(QString& Host, int& Port, bool& Enabled)
{
    Q_UNUSED(Host);
    Q_UNUSED(Port);
    Enabled = false;
    return false;
}

void TfAna::proxySetup()
{
}

bool TfAna::GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize)
{
    Q_UNUSED(Url);
    Q_UNUSED(FileName);
    Q_UNUSED(ExpectedSize);
    return false;
}

void TfAna::WebModul_Versiyonlarini_Bul()
{
}

void TfAna::YerelModul_Versiyonlarini_Bul()
{
}

void TfAna::WebToBayiSQL()
{
}
