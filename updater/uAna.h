#pragma once

#include "RunState.h"
#include "UpdateRoad.h"
#include "Versions.h"

#include <QDialog>

#include <cstdint>

class HttpClient;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace engine {
class Database;
class Query;
class Table;
} // namespace engine

// The main form: the choice of the update mode and its dispatch, the run state (Tag) later steps read, and
// the update engine's routines, which hand over to the run's update road (the module tables, the HTTP
// client).
class TfAna : public QDialog, private CentralRoadView
{
    Q_OBJECT

public:
    explicit TfAna(QWidget* parent = nullptr);
    ~TfAna() override;

    QLabel* Label1 = nullptr;
    QRadioButton* rbBayiTerminal = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* rbMerkezTerminal = nullptr;
    QRadioButton* rbWebTerminal = nullptr;
    QPushButton* bbtnileri = nullptr;
    QPushButton* bbtnYardim = nullptr;
    QPushButton* bbtnAyarlar = nullptr;
    QFrame* pBekle = nullptr;
    QLabel* lblBekle = nullptr;
    QLabel* Label4 = nullptr;

    // The road's HTTP client (the proxy set up for the web mode, no cached answers).
    HttpClient* IdHTTP1 = nullptr;

    // The run's update road and its module tables.
    UpdateRoad& road() { return *m_road; }

    // The run state: 0 terminal mode, 1 central, 2 web, a module index while downloading, -1 installed.
    int Tag() const { return runState(); }
    void setTag(int value) { setRunState(value); }

    // The SQL Server host of the site's main computer; requests the end of the program when it is missing.
    QString YerelServerAdiBul();
    // The main form as at start: the mode choice and its buttons usable, the waiting panel hidden. For the
    // form that comes back after the exit question was answered No.
    void modeChoiceAgain();

    // Module tables and versions.
    void YerelSQLParametreBaglan(engine::Database& Database);
    void SorguOlustur(engine::Query& Query, const QString& ModuleName);
    void VersiyonBulSQL(engine::Query& Query, const QString& ModuleName, TVersionTarih& Result);
    bool ModulGuncelmi(const QString& ModuleName, const QString& Title, const QString& InstalledVersion,
                       int16_t Index);
    static bool VersiyonKarsilastir(const QString& Current, const QString& Candidate);

    // The terminal update and its helpers.
    void BayiSQLToTerminal();
    void DosyaSil(const QString& Folder, const QString& Name);
    void ProgramKapat(const QString& WindowClass);
    int16_t HangiKullaniciBul();
    void HadrusModulleriniAyarla();

    // Storing an archive from TEMP as the single row of its module table.
    bool TempToYerelSQL(engine::Query& Query, const QString& Version, const QDateTime& Date,
                        const QString& ModuleName, bool ShownOnWebForm);
    void ParadoxPack(engine::Table& Table);

    // The proxy of the Windows Internet settings, the proxy set-up of the web mode, and the downloader.
    bool GetProxy(QString& Host, int& Port, bool& Enabled);
    void proxySetup();
    bool GetInetFile(const QString& Url, const QString& FileName, int ExpectedSize);

    // The web update: version list, local versions, the choice of the modules.
    void WebModul_Versiyonlarini_Bul();
    void YerelModul_Versiyonlarini_Bul();
    void WebToBayiSQL();

    // The central update mode: the module tables filled from the central server, then the terminal update.
    void MerkezSQLToBayiSQL();
    // Binds the connection to the central server and opens it; a failed open is silent (see the definition).
    void MerkezSQLParametreBaglan(engine::Database& Database);

public slots:
    void bbtnileriClick();
    void bbtnYardimClick();
    void bbtnAyarlarClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    UpdateRoad* m_road = nullptr;

    // The central copy's progress form.
    void openCentralProgress(const QStringList& titles, const QList<bool>& selected) override;
    void discardCentralProgress() override;
    void showCentralProgress() override;
    void closeCentralProgress() override;
    void showStatus(const QString& text) override;
    void hideStatus() override;

    void setupControls();
    void setupDataAccess();
    void FormCreate();
    bool FormCloseQuery();
    void dispatchMode();
};

extern TfAna* fAna;
