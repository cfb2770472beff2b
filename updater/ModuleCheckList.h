#pragma once

class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QString;
class QWidget;

// The check list of the module forms: one fixed-height row per module in a white scroll box.
constexpr int moduleItemHeight = 13;
constexpr int moduleScrollBoxHeight = 160;

// The disabled, borderless check list of the module forms (item height 13).
QListWidget* moduleCheckList(QWidget* parent);
// Builds the disabled, borderless check list of the module forms (item height 13) inside its white scroll
// box.
QListWidget* createModuleCheckList(QScrollArea* scrollBox);
void fitModuleCheckList(QListWidget* list);
// Appends a module's title as an item of the check list's fixed row height.
QListWidgetItem* addModuleItem(QListWidget* list, const QString& title, bool checked);
