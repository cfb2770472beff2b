#pragma once

#include "app/Dialogs.h"

#include <QStyledItemDelegate>

namespace app {

// The save dialog's file list with its dates ("Date Modified", the fourth column) written in the regional
// settings the programs read dates with.
class RegionalDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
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
