#pragma once

#include "ModuleCheckList.h"
#include "ModuleSet.h"
#include "StatusSink.h"
#include "UpdateRoad.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace engine {
class Table;
}

// The list of the modules of a terminal update: the check marks show which are newer in their tables.
class TfModuller : public QDialog, public TerminalRoadView, private StatusSink
{
    Q_OBJECT

public:
    static constexpr int itemHeight = moduleItemHeight;
    static constexpr int scrollBoxHeight = moduleScrollBoxHeight;

    explicit TfModuller(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QListWidget* cboxModuller = nullptr;
    QLabel* lblMesaj = nullptr;
    QPushButton* bbtnileri = nullptr;
    QPushButton* bbtnVazgec = nullptr;
    engine::Table* tblSQLToTemp = nullptr;

    // Makes the check list exactly as tall as its items; the scroll box scrolls when it is taller.
    void fitListToItems();

    // Appends a module to the list, unchecked; checks or clears the module at the index.
    void addModule(const QString& title) override;
    void setModuleChecked(int index, bool checked) override;
    // The modules "&İleri" copies to TEMP and hands to the installation.
    void setModules(const ModuleSet& modules) { m_modules = modules; }

    void TempeYukle(const QString& Folder, const QString& ModuleName);
    static void DosyaSil(const QString& Folder, const QString& Name);

public slots:
    void bbtnileriClick();
    void bbtnVazgecClick();

private:
    void showStatus(const QString& text) override;
    void hideStatus() override;

    ModuleSet m_modules;
};

extern TfModuller* fModuller;
