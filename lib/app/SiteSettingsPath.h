#pragma once

// Loads the site settings file from the program folder.
void loadSiteSettings();
