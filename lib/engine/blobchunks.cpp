#include "engine/blobchunks.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

#include <QByteArray>
#include <QIODevice>

using namespace Qt::StringLiterals;

namespace engine {

void forEachSourceChunk(QIODevice& source, qint64 size, const std::function<void(const char*, qint64)>& sink)
{
    QByteArray buffer(blobChunkSize, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < size) {
        const qint64 wanted = qMin(blobChunkSize, size - offset);
        const qint64 got = source.read(buffer.data(), wanted);
        if (got <= 0)
            throw EngineError(texts::format(Text::BlobSourceEnded, {offset, size}));
        sink(buffer.constData(), got);
        offset += got;
    }
    char extra = 0;
    if (source.read(&extra, 1) > 0)
        throw EngineError(texts::format(Text::BlobSourceGrew, {size}));
}

} // namespace engine
