#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace engine {
class Query;
}

// The maintenance form: deletes the stored release of the checked modules on the main computer, clears their
// version recorded as installed on this computer, or both, so that the next update fetches or installs them
// again. It keeps nothing between runs and frees itself when closed.
class TfAyarlar : public QDialog
{
    Q_OBJECT

public:
    explicit TfAyarlar(QWidget* parent = nullptr);

    QTabWidget* TabAyarlar = nullptr;
    QWidget* tsDiger = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* chclbModuller = nullptr;
    QComboBox* cboxTemizle = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* bbtnKapat = nullptr;
    engine::Query* qryModulSil = nullptr;

    // Writes an empty value for the module's key in section SERVER of the product ini file; raises when the
    // file cannot be written.
    void IniVersiyonSil(const QString& ModuleName);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void bbtnKapatClick();

private:
    void FormCreate();
    void cleanCheckedModules();
    void setAllChecks(bool checked);
};

extern QPointer<TfAyarlar> fAyarlar;
