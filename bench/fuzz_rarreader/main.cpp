// Feeds arbitrary bytes to the extractor's header reader and name checks as an archive file.

#include "names.h"
#include "rarreader.h"

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const unrar::Listing listing = unrar::readListing(fd, size);
    const unrar::Plan plan = unrar::planEntries(listing, ".unrar-");
    return plan.paths.size() == listing.entries.size() ? 0 : 1;
}
