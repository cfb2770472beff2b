// Maps a URL path onto a file below the served root, refusing anything that would leave the root.
#pragma once

#include <QString>

namespace updateserver {

struct RootPath
{
    enum class Kind
    {
        File,
        Missing,
        Outside
    };
    Kind kind = Kind::Missing;
    QString filePath; // canonical path of the file when kind is File
};

// canonicalRoot is the root's canonical path. ".." segments are refused outright; everything else
// is resolved through symbolic links and must still lie below the root. Folders count as missing.
RootPath resolveBelowRoot(const QString& canonicalRoot, const QString& urlPath);

} // namespace updateserver
