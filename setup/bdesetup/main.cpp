#include "SetupProgram.h"
#include "SetupTexts.h"

#include "app/Dialogs.h"
#include "app/ProgramFolder.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

using namespace Qt::StringLiterals;

// The database engine's set-up program: installs the engine beside itself and, where the computer has no SQL
// Server yet, creates one under the name and sa password its user gives.
int main(int argc, char** argv)
{
    app::GuiApplication qtApplication(argc, argv, setuptexts::programName());
    app::WidgetDialogs dialogs;
    app::setDialogService(&dialogs);
    return enginesetup::runSetupProgram(app::programFolder());
}
