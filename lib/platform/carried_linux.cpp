#include "platform/carried.h"

#include "platform/atomicfile.h"
#include "platform/programfolder.h"

namespace platform {

bool writeCarriedFile(const std::string& folder, const std::string& name, std::string_view bytes,
                      bool executable)
{
    if (findFileNoCase(folder, name))
        return false;
    return writeFileAtomically(folder + "/" + name, bytes, executable ? 0755 : 0644, ExistingFile::Keep);
}

} // namespace platform
