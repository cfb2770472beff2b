#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes a carried program or library into `folder` only when the folder holds no file `name`, letters
// compared without regard to case: an existing file, even an empty one, is never replaced (returns false
// then). `executable` makes the new file runnable (mode 0755, else 0644). A file that cannot be written
// throws Error with the system's message; no half-written file is ever left behind.
bool writeCarriedFile(const std::string& folder, const std::string& name, std::string_view bytes,
                      bool executable);

} // namespace platform
