#pragma once

#include <QLocale>

namespace app {

// The regional settings dates are shown and read with: the locale chosen for dates (LC_ALL, else LC_TIME,
// else LANG, as the C library decides), read afresh on every call. Where none is chosen (unset, "C",
// "POSIX", "C.UTF-8" or a name no locale answers to) the Turkish settings hold: the programs' users and
// their update server are Turkish, and the C locale's own short form names the month in English.
QLocale regionalLocale();

} // namespace app
