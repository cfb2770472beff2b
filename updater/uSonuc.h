#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The installation form: lists the modules to install and installs them on "&Güncelle". Frees itself when
// closed.
class TfSonuc : public QDialog
{
    Q_OBJECT

public:
    explicit TfSonuc(QWidget* parent = nullptr);
    ~TfSonuc() override;

    QFrame* Panel1 = nullptr;
    QListWidget* lboxSonuc = nullptr;
    QLabel* lblSonuc = nullptr;
    QPushButton* bbtnGuncelle = nullptr;
    QPushButton* bbtnVazgec = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void sqlVerModul(const QString& ModuleName, QString& Version);
    void IniVersiyonYaz(const QString& ModuleName, const QString& Version);

public slots:
    void bbtnGuncelleClick();
    void bbtnVazgecClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void install();
    void showInstalling(const QString& moduleName);

    bool m_installing = false;
    bool m_closingAfterInstall = false;
    bool m_closeRequested = false;
};

extern TfSonuc* fSonuc;

// Runs a console command hidden, its standard output into OutputFile, and waits; failures raise with the
// texts the user sees, ErrorText appended. The child runs in WorkingFolder (this program's current folder
// when empty). The hourglass shows meanwhile.
bool CreateDOSProcessRedirected(const QString& CommandLine, const QString& OutputFile,
                                const QString& ErrorText, const QString& WorkingFolder = QString());

// Runs the extractor on the module's archive in TEMP: "x" unpacks into TargetFolder, "t" tests it. True when
// the extractor's last printed line holds its success word. Its output goes to this run's own temporary
// folder, never shared with another run.
bool TempdenCikart(const QString& ModuleName, const QString& TargetFolder, const QString& Command);
