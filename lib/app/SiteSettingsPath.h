#pragma once

namespace app {

// Loads the site settings file from the program folder.
void loadSiteSettings();

} // namespace app
