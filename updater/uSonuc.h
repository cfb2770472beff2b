#pragma once

#include "Installation.h"

#include <QDialog>

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The installation form: lists the modules to install and installs them on "&Güncelle". Frees itself when
// closed.
class TfSonuc : public QDialog, private InstallationView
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

    // The list of the modules to install, between the heading and the closing request.
    void showModules(const QStringList& titles);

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
    void showInstalling(const QString& moduleName) override;
    void hideInstalling() override;

    bool m_installing = false;
    bool m_closingAfterInstall = false;
    bool m_closeRequested = false;
};

extern TfSonuc* fSonuc;
