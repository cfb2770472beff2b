#pragma once

#include "app/Dialogs.h"

namespace app {

// Shows the boxes as modal message boxes with Turkish captions and buttons.
class WidgetDialogs : public DialogService
{
public:
    DialogButton show(const DialogRequest& request) override;
    std::optional<QString> askSaveFileName(const SaveFileRequest& request) override;
};

} // namespace app
