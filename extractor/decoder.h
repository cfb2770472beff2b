#pragma once

// Where each file's bytes come from: stored data are read from the archive here; compressed data (and every
// entry of an archive that holds any) are decoded by the system's unar, run once per archive as a child with
// its output on a pipe, every file's bytes one after the other in the archive's order. Either way the
// caller checks what comes out against the headers: nothing the decoder says is taken on trust.

#include "rarreader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace unrar {

class Decoder
{
public:
    // Throws std::system_error when unar is needed and cannot be started.
    Decoder(int archive, const std::string& archivePath, const Listing& listing);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Hands the entry's bytes to `sink` piece by piece and returns how many there were. On the decoder's
    // road at most the declared size is taken, so that the next entry starts where it should. Throws
    // std::system_error when the archive or the pipe cannot be read.
    std::uint64_t read(const Entry& entry, const std::function<void(std::string_view)>& sink);

    // After the last entry: an empty text when the decoder (if one ran) ended cleanly with nothing left
    // over, else why not.
    std::string finish();

private:
    int m_archive;
    int m_pipe = -1;
    pid_t m_child = -1;
    std::string m_buffer;
};

} // namespace unrar
