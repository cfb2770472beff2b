#pragma once

#include <QtGlobal>

#include <functional>

class QIODevice;

namespace engine {

// BLOBs move between file and database in pieces of this size, whatever their length, so memory stays
// bounded.
inline constexpr qint64 blobChunkSize = 64 * 1024;

// Reads exactly size bytes from source in pieces of at most blobChunkSize and hands each to sink. Throws
// EngineError when the source ends early or holds more than size bytes.
void forEachSourceChunk(QIODevice& source, qint64 size, const std::function<void(const char*, qint64)>& sink);

} // namespace engine
