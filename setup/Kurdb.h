#pragma once

#include "CompanyDatabase.h"
#include "ConnectionStep.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace engine {
class Database;
class Query;
} // namespace engine

// The wizard's one window: pages "Bağlan", "Güncelle", "Bitir" and "Rapor" below the title.
class TFFirmaDB : public QWidget, private ConnectionStepHost
{
    Q_OBJECT
public:
    explicit TFFirmaDB(QWidget* parent = nullptr);
    ~TFFirmaDB() override;

    void FormCreate();
    void FormShow();
    void cbTerminalClick();
    void btnConnectClick();
    void BitBtn1Click();
    void Btn43Click();
    // Creates the company database, its tables and the product login on the open connection; reports its own
    // lines. The first module table that fails raises its error.
    void CreateCompanyDatabase();
    void RunScriptBatches(engine::Query& Script);
    void SetupSqlLogin(const QString& LoginName);
    void GrantServerRole(const QString& LoginName, const QString& RoleName);
    // Page "Güncelle": the main modules' shortcuts, then the updater, then page "Bitir".
    void Button1Click();
    // Starts the updater: with "1" on a terminal, without arguments on the main computer.
    void BitBtn4Click();
    // Starts the company set-up module.
    void BitBtn3Click();
    // Page "Bitir": starts the company set-up module when asked, then closes the wizard.
    void BitBtn2Click();

    bool GetInetFile(const QString& Url, const QString& FileName);

    // The install place: 0 "Ana Makine", 1 "Terminal".
    int cbTerminalItemIndex() const;
    void setCbTerminalItemIndex(int index);
    const ConnectionStep& connectionStep() const { return *m_step; }
    const QString& ServerName() const { return m_step->ServerName(); }

    QLabel* RxLabel1 = nullptr;
    QTabWidget* cxPage = nullptr;
    QGroupBox* cbTerminal = nullptr;
    QLineEdit* editServer = nullptr;
    QLineEdit* editUser = nullptr;
    QLineEdit* editPass = nullptr;
    QCheckBox* cbKaydet = nullptr;
    QCheckBox* cbFirmalar = nullptr;
    QPushButton* btnConnect = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Btn43 = nullptr;
    QCheckBox* cbGuncel = nullptr;
    QCheckBox* cbKisayol = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QCheckBox* cbFirmaAc = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    engine::Database* dbFirma = nullptr;
    engine::Query* QFirmaDB = nullptr;
    // The creation's query and stored-procedure components (QCreateFirmaDB … Query1) on dbFirma.
    CompanyDatabase* companyDatabase = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupControls();
    void setupDataAccess();

    ConnectionFields connectionFields() const override;
    void appendReport(const QString& line) override;
    void clickSaveParameters() override;
    void clickCreateAndRecheck() override;

    QButtonGroup* m_installPlace = nullptr;
    std::unique_ptr<ConnectionStep> m_step;
    bool m_shown = false;
};

extern TFFirmaDB* FFirmaDB;
