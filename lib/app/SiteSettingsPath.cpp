#include "app/SiteSettingsPath.h"

#include "app/ProgramFolder.h"

#include "app/SiteSettings.h"

namespace app {

void loadSiteSettings()
{
    app::siteSettings().load(programFolderFile(app::SiteSettings::fileName()));
}

} // namespace app
