/*
 * Measures and paints a chip from plain values: the static size() and paint() work without a
 * widget, so other painting code can draw a chip too. The widget stores its keys and metrics and
 * hands them to the same two functions, reading the scheme from its palette at each paint.
 */
#include "Components/ShortcutChip.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

constexpr qreal horizontalPadding = 5;
constexpr qreal verticalPadding = 2;
constexpr qreal cornerRadius = 5;

QFont chipFont(const Metrics& metrics) {
    return metrics.font(ShortcutChip::fontPoints, QFont::Medium);
}

QColor onAccentInk(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? rgbColor(0x06261F) : QColor(Qt::white);
}

} // namespace

ShortcutChip::ShortcutChip(const QString& keys, bool onAccent, QWidget* parent)
    : QWidget(parent), keys_(keys), onAccent_(onAccent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShortcutChip::setKeys(const QString& keys) {
    keys_ = keys;
    updateGeometry();
    update();
}

void ShortcutChip::setOnAccent(bool onAccent) {
    onAccent_ = onAccent;
    // The accent changes colours only, so a repaint is enough; new keys or metrics also change the
    // size hint and need updateGeometry().
    update();
}

void ShortcutChip::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSizeF ShortcutChip::size(const QString& keys, const Metrics& metrics) {
    const QFontMetricsF font(chipFont(metrics));
    // The text's size is rounded up before the padding is added: a text 20.3 wide at unscaled
    // metrics gives 21 + 2 * 5 = 31.
    return {std::ceil(font.horizontalAdvance(keys)) + 2 * metrics.scaled(horizontalPadding),
            std::ceil(font.height()) + 2 * metrics.scaled(verticalPadding)};
}

QSize ShortcutChip::sizeHint() const {
    return size(keys_, metrics_).toSize();
}

void ShortcutChip::paint(QPainter& painter, const QRectF& rect, const QString& keys, bool onAccent,
                         ColorScheme scheme, const Metrics& metrics) {
    // On an accent plate one ink serves both text and chip, at opacities 0.75 and 0.14, so the
    // chip is a faint tint of its text's colour.
    const QColor ink =
        onAccent ? withOpacity(onAccentInk(scheme), 0.75) : Theme::secondary().resolved(scheme);
    const QColor plate = onAccent ? withOpacity(onAccentInk(scheme), 0.14) : Theme::raised(scheme);
    // The painter may belong to a caller, so the pen, brush, font and hint changed here are
    // restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawPath(ContinuousRoundedRect::path(rect, metrics.scaled(cornerRadius)));
    painter.setFont(chipFont(metrics));
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, keys);
    painter.restore();
}

void ShortcutChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), keys_, onAccent_, SchemePalette::schemeOf(this), metrics_);
}

} // namespace velmo::app
