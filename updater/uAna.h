#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// The main form: the choice of the update mode and its dispatch, and the run state (Tag) later steps read.
class TfAna : public QDialog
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

    // The run state: 0 terminal mode, 1 central, 2 web, a module index while downloading, -1 installed.
    int Tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }

    // The SQL Server host of the site's main computer; requests the end of the program when it is missing.
    QString YerelServerAdiBul();

    // The update modes the dispatch hands over to.
    void BayiSQLToTerminal();
    void MerkezSQLToBayiSQL();
    void proxySetup();
    void WebToBayiSQL();

public slots:
    void bbtnileriClick();
    void bbtnYardimClick();
    void bbtnAyarlarClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setupControls();
    void FormCreate();
    bool FormCloseQuery();
    void dispatchMode();

    int m_tag = 0;
};

extern TfAna* fAna;
