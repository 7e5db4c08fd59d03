/*
 * Puts text on the clipboard when clicked and reports it through one flag, copied_. copy() asks
 * the callback for the text, raises the flag and starts a timer that lowers it. Both changes pass
 * through setCopied(), which refreshes name, size and picture and then emits the signal.
 * shownText() derives the wording from the flag for painting, measuring and the accessible name
 * alike.
 */
#include "Components/CopyButton.h"

#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace velmo::app {

CopyButton::CopyButton(const QString& label, qreal points, std::function<QString()> text, QWidget* parent)
    : QAbstractButton(parent), label_(label), points_(points), text_(std::move(text)) {
    // Without focus, a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

void CopyButton::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QString CopyButton::shownText() const {
    return copied_ ? QStringLiteral("Copied") : label_;
}

void CopyButton::copy() {
    // On X11 the clipboard is served by the application that set it: its text is gone when the
    // application quits, unless a clipboard manager has taken it over.
    QGuiApplication::clipboard()->setText(text_ ? text_() : QString());
    setCopied(true);
    // Passing this as the context cancels the callback if the button is destroyed before the time
    // is up.
    QTimer::singleShot(AnimationTiming::current().copiedMs, this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied) {
    // A press while "Copied" is showing stops here, so copiedChanged is emitted just for real
    // changes.
    if (copied == copied_) {
        return;
    }
    copied_ = copied;
    setAccessibleName(shownText());
    // The two wordings differ in width and the size policy is fixed, so the layout must ask for
    // the size hint again.
    updateGeometry();
    update();
    emit copiedChanged(copied_);
}

QSize CopyButton::sizeHint() const {
    const QFontMetricsF font(labelFont());
    const qreal symbol = metrics_.scaled(SymbolImage::sideForFont(points_));
    const qreal width = symbol + metrics_.scaled(symbolSpacing) + font.horizontalAdvance(shownText());
    // Rounded up so that a fraction of a pixel does not cut the text: 61.2 becomes 62.
    return {int(std::ceil(width)), int(std::ceil(std::max(symbol, font.height())))};
}

void CopyButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QColor ink = Theme::secondary().resolved(scheme);
    if (isDown()) {
        ink = Theme::primary().resolved(scheme);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Symbol side, spacing and font must match sizeHint(), or the label would no longer fit the
    // width asked for.
    const qreal symbol = metrics_.scaled(SymbolImage::sideForFont(points_));
    SymbolImage::paint(painter, QRectF(0, (height() - symbol) / 2, symbol, symbol),
                       copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), ink);
    const qreal x = symbol + metrics_.scaled(symbolSpacing);
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, width() - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace velmo::app
