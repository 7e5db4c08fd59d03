#pragma once

#include "Components/GlassButton.h"

namespace velmo::app {

// A square glass button showing one symbol: `size` × `size` points, the symbol at 13 points
// centred on a label frame `size` − 20 points wide (the style's padding makes up the rest).
// `help` is the hover help and the accessibility label.
class IconButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr qreal symbolFontPoints = 13;

    IconButton(const QString& symbol, const QString& help, GlassButtonStyle::Kind kind, qreal size,
               QWidget* parent = nullptr);

protected:
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const override;
};

} // namespace velmo::app
