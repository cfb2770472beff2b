#pragma once

#include <QIcon>
#include <QStyle>

namespace app {

// The forms' button and list glyphs, painted by the program at 16 and 32 pixels instead of the style's
// standard icons: those look the icon up in the desktop's theme and then read Qt's built-in images through
// every image-format plugin, which was a large part of the time to the first window. Each glyph is painted
// once per process and the same icon handed out afterwards. A glyph the program has no drawing for comes
// from the style, as before. GUI thread only.
QIcon glyphIcon(QStyle::StandardPixmap glyph);

} // namespace app
