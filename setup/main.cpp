#include "Kurdb.h"
#include "genel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettingsPath.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

#include <exception>
#include <memory>

namespace {

// The edition this build serves: row 3 of the edition table.
constexpr int32_t builtEditionRow = 3;

} // namespace

int main(int argc, char** argv)
{
    app::GuiApplication qtApplication(argc, argv, QStringLiteral("KurVelka"));
    app::WidgetDialogs dialogs;
    app::setDialogService(&dialogs);
    if (!takeProgramFolder())
        return 1;
    app::loadSiteSettings();
    SelectEdition(builtEditionRow);
    // The form is the main form: closing it ends the program.
    const auto form = std::make_unique<TFFirmaDB>();
    form->show();
    return app::application().exec();
}
