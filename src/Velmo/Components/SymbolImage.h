#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmo::app {

// The kit's symbols: one bundled SVG per symbol name ("mic.fill", "chevron.down", …), drawn in
// any single colour. Tinted renderings are cached, so repainting a symbol costs one pixmap draw.
class SymbolImage {
public:
    SymbolImage() = delete;

    static bool exists(const QString& name);
    // The symbol tinted with `tint`, `side` logical pixels square, for a device pixel ratio.
    // A null pixmap for an unknown name.
    static QPixmap pixmap(const QString& name, qreal side, const QColor& tint, qreal devicePixelRatio);
    // Draws the symbol centred in `box`, as large as its shorter side.
    static void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& tint);

    // The side of a symbol drawn beside text of `fontPoints`.
    static qreal sideForFont(qreal fontPoints) { return fontPoints * 1.2; }
};

} // namespace velmo::app
