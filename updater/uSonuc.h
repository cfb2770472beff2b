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

    // The set's chosen modules listed between the heading and the closing request: those the form
    // installs.
    void showModules(const ModuleSet& modules);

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

    ModuleSet m_modules;
    bool m_installing = false;
    bool m_closingAfterInstall = false;
    bool m_closeRequested = false;
};

extern TfSonuc* fSonuc;
