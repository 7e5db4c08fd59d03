/*
 * Styles a QLabel from a point size, a weight and either a tone or an explicit colour. Fonts come
 * from labelFont(), and colours go through applyColor(), which writes the resolved colour into the
 * label's own palette. Palette changes run applyColor() again, so a new scheme reaches the text.
 */
#include "Components/TextLabel.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QEvent>

namespace velmo::app {

TextLabel::TextLabel(const QString& text, qreal points, QFont::Weight weight, QWidget* parent)
    : QLabel(parent), points_(points), weight_(weight) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // Within the constructor this reaches TextLabel's own labelFont(), so a subclass that
    // overrides it has to call refreshFont() afterwards.
    setFont(labelFont());
}

void TextLabel::setTone(Tone tone) {
    tone_ = tone;
    // An explicit colour would override the tone, so it is dropped.
    color_.reset();
    applyColor();
}

void TextLabel::setColor(const Color& color) {
    color_ = color;
    applyColor();
}

void TextLabel::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    refreshFont();
}

void TextLabel::refreshFont() {
    setFont(labelFont());
    updateGeometry();
}

QFont TextLabel::labelFont() const {
    return metrics_.font(points_, weight_);
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void TextLabel::applyColor() {
    std::optional<Color> color = color_;
    if (!color) {
        switch (tone_) {
        case Tone::primary:
            break;
        case Tone::secondary:
            color = Theme::secondary();
            break;
        case Tone::tertiary:
            color = Theme::tertiary();
            break;
        }
    }
    if (!color) {
        // The primary tone uses the inherited palette; the check stops the recursion once the
        // label's own palette is gone.
        if (testAttribute(Qt::WA_SetPalette)) {
            setPalette(QPalette());
        }
        return;
    }
    const QColor wanted = color->resolved(SchemePalette::schemeOf(palette()));
    // Setting the palette sends another palette change; stop once the colour is in place.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, wanted);
        setPalette(own);
    }
}

} // namespace velmo::app
