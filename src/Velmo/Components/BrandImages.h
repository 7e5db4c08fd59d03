#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace velmo::app {

// The brand's images for the desktop. Linux trays do not tint template images, so the tray icon
// is the coloured mark; the symbolic variant is the speech-bubble glyph in white, for dark panels
// that want a monochrome icon.
class BrandImages {
public:
    BrandImages() = delete;

    // The coloured mark at the sizes trays and task bars ask for.
    static QIcon menuBarIcon();
    // The glyph in white on transparent, at the same sizes.
    static QIcon symbolicMenuBarIcon();

    // The mark as an image `pixels` square.
    static QImage markImage(int pixels);
    // The glyph, drawn on an 18-unit grid, as an image `pixels` square in `color`.
    static QImage glyphImage(int pixels, const QColor& color);
};

} // namespace velmo::app
