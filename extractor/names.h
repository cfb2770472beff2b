#pragma once

// Decides what every entry of a listing is below the target folder, and refuses the archive whose names or
// kinds could not be written as they are: the same verdict for testing and for extracting.

#include "rarreader.h"

#include <string>
#include <vector>

namespace unrar {

struct Plan
{
    // Per entry of the listing: its place below the target folder, "/" separators, no empty, "." or ".."
    // components ("./a" and "sub/../a" are both "a"); empty for an entry naming the folder itself.
    std::vector<std::string> paths{};
    std::vector<std::string> refusals{}; // one message each; the archive is refused when there is any
};

Plan planEntries(const Listing& listing, const std::string& stagingPrefix);

// A name as the lines show it: "/" separators, control characters (which would break the one line per file)
// as "?".
std::string shownName(std::string name);

} // namespace unrar
