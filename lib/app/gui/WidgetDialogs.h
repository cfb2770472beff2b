#pragma once

#include "app/Dialogs.h"

#include <QStyledItemDelegate>

namespace app {

// The save dialog's file list in Turkish whatever the system's locale: sizes and the dates ("Date Modified",
// the fourth column) in the regional settings the programs read dates with, and the types named in Turkish
// (Qt names a folder "Folder", a file by its MIME type in the system's language).
class FileListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int sizeColumn = 1;
    static constexpr int typeColumn = 2;
    static constexpr int dateColumn = 3;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Shows the boxes as modal message boxes with Turkish captions and buttons.
class WidgetDialogs : public DialogService
{
public:
    DialogButton show(const DialogRequest& request) override;
    std::optional<QString> askSaveFileName(const SaveFileRequest& request) override;
};

} // namespace app
