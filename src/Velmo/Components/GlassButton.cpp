/*
 * Draws a button in two layers: the plate, painted afresh each time because its colour moves with
 * the press, and the label, kept as a pixmap so that press frames only copy it. Setters store a
 * value, drop the pixmap where the label's look depends on it, and call updateGeometry where the
 * size may change. Each paint first compares the button's down state with the last one seen and
 * starts the fade if it differs. A content widget replaces the drawn label and is centred by hand,
 * as no layout manages it.
 */
#include "Components/GlassButton.h"

#include "Components/AnimationTiming.h"
#include "Components/DisabledOpacity.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemePalette.h"
#include "Components/ShortcutChip.h"
#include "Components/SymbolImage.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace velmo::app {

GlassButton::GlassButton(GlassButtonStyle::Kind kind, qreal height, QWidget* parent)
    : GlassButton(QString(), kind, height, parent) {}

GlassButton::GlassButton(const QString& text, GlassButtonStyle::Kind kind, qreal height, QWidget* parent)
    : QAbstractButton(parent), style_(kind, height), pressAnimation_(new QVariantAnimation(this)) {
    setText(text);
    // Clicking the button leaves keyboard focus where it was, and Tab skips it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pressAnimation_->setEasingCurve(QEasingCurve::OutQuad);
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Only the plate depends on the progress, so the label's pixmap stays valid during the
        // fade.
        pressProgress_ = value.toReal();
        update();
    });
}

GlassButton::~GlassButton() = default;

void GlassButton::setKind(GlassButtonStyle::Kind kind) {
    // The style has no setters, so it is rebuilt with its height carried over. A kind changes
    // colours but not the size, so no updateGeometry is needed.
    style_ = GlassButtonStyle(kind, style_.height());
    invalidateLabel();
}

void GlassButton::setButtonHeight(qreal height) {
    style_ = GlassButtonStyle(style_.kind(), height);
    updateGeometry();
    invalidateLabel();
}

void GlassButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    invalidateLabel();
}

void GlassButton::setSymbolPoints(qreal points) {
    symbolPoints_ = points;
    updateGeometry();
    invalidateLabel();
}

void GlassButton::setTextWeight(QFont::Weight weight) {
    textWeight_ = weight;
    updateGeometry();
    invalidateLabel();
}

void GlassButton::setShortcutKeys(const QString& keys) {
    shortcutKeys_ = keys;
    updateGeometry();
    invalidateLabel();
}

void GlassButton::setHelp(const QString& help) {
    setToolTip(plainToolTip(help));
    setAccessibleName(help);
}

void GlassButton::setContent(QWidget* content) {
    if (content_) {
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // setParent hides a widget, so it has to be shown again.
        content_->show();
        placeContent();
    }
    updateGeometry();
    update();
}

void GlassButton::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    invalidateLabel();
}

QFont GlassButton::labelFont() const {
    return metrics_.font(GlassButtonStyle::fontPoints, textWeight_);
}

// Adds up the widths of the parts present, with a gap between neighbours, and takes the tallest
// height. A symbol of 14 and a text of 40 with a gap of 6 make 60; a single part gets no gap.
// paintLabel steps through the same parts with the same widths, so change both together or the
// label will sit off centre.
QSizeF GlassButton::labelSize() const {
    if (content_) {
        return QSizeF(content_->sizeHint());
    }
    qreal width = 0;
    qreal height = 0;
    int items = 0;
    if (!symbol_.isEmpty()) {
        const qreal side = metrics_.scaled(SymbolImage::sideForFont(symbolPoints_));
        width += side;
        height = std::max(height, side);
        ++items;
    }
    if (!text().isEmpty()) {
        const QFontMetricsF font(labelFont());
        width += std::ceil(font.horizontalAdvance(text()));
        height = std::max(height, font.height());
        ++items;
    }
    if (!shortcutKeys_.isEmpty()) {
        const QSizeF chip = ShortcutChip::size(shortcutKeys_, metrics_);
        width += chip.width();
        height = std::max(height, chip.height());
        ++items;
    }
    if (items > 1) {
        width += (items - 1) * metrics_.scaled(labelSpacing);
    }
    return {width, height};
}

QSize GlassButton::sizeHint() const {
    const QSizeF label = labelSize();
    const QSizeF size(label.width() + 2 * metrics_.scaled(GlassButtonStyle::horizontalPadding),
                      metrics_.scaled(style_.height()));
    // Scaling can leave a width a hair above a whole number, such as 80.0000001; without the small
    // subtraction it would round up to 81.
    return QSize(int(std::ceil(size.width() - 1e-6)), int(std::lround(size.height())));
}

QSize GlassButton::minimumSizeHint() const {
    return sizeHint();
}

// Starts at the left edge and moves x past each part and its gap, centring symbol and chip
// vertically. The gap added after the last part is harmless, since nothing is drawn beyond it.
void GlassButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const {
    qreal x = rect.left();
    const qreal spacing = metrics_.scaled(labelSpacing);
    if (!symbol_.isEmpty()) {
        const qreal side = metrics_.scaled(SymbolImage::sideForFont(symbolPoints_));
        SymbolImage::paint(painter, QRectF(x, rect.center().y() - side / 2, side, side), symbol_, ink);
        x += side + spacing;
    }
    if (!text().isEmpty()) {
        const QFont font = labelFont();
        const qreal width = std::ceil(QFontMetricsF(font).horizontalAdvance(text()));
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(x, rect.top(), width, rect.height()), Qt::AlignCenter | Qt::TextSingleLine,
                         text());
        x += width + spacing;
    }
    if (!shortcutKeys_.isEmpty()) {
        const QSizeF chip = ShortcutChip::size(shortcutKeys_, metrics_);
        ShortcutChip::paint(painter, QRectF(QPointF(x, rect.center().y() - chip.height() / 2), chip),
                            shortcutKeys_, style_.kind() == GlassButtonStyle::Kind::accent,
                            SchemePalette::schemeOf(this), metrics_);
    }
}

// Runs at every paint because QAbstractButton repaints when its down state flips, while setDown
// emits no signal to listen to. Further paints with the same target leave a running fade alone.
void GlassButton::followPress() {
    const bool down = isDown();
    if (down == pressTarget_) {
        return;
    }
    pressTarget_ = down;
    pressAnimation_->stop();
    const int duration = AnimationTiming::current().buttonPressMs;
    if (duration <= 0) {
        pressProgress_ = down ? 1 : 0;
        // The plate is painted right after this in the same paint event, so no further update is
        // needed.
        return;
    }
    pressAnimation_->setDuration(duration);
    // Starting from the current progress avoids a jump: a release at 0.4 fades from 0.4 to 0, not
    // from 1.
    pressAnimation_->setStartValue(pressProgress_);
    pressAnimation_->setEndValue(down ? 1.0 : 0.0);
    pressAnimation_->start();
}

void GlassButton::invalidateLabel() {
    labelImage_ = QPixmap();
    update();
}

// Redraws the label only if the pixmap was dropped or if size, scheme, pixel ratio or text differ
// from those it was drawn with. Anything else the label shows must go through invalidateLabel, or
// the old picture stays.
void GlassButton::drawLabel(QPainter& painter, ColorScheme scheme) {
    const qreal ratio = devicePixelRatioF();
    // The text is checked here: QAbstractButton::setText cannot be followed.
    if (labelImage_.isNull() || labelImage_.deviceIndependentSize() != QSizeF(size()) ||
        labelScheme_ != scheme || labelRatio_ != ratio || labelText_ != text()) {
        // The whole button's size: a label may reach into the padding (a symbol on a small square).
        labelImage_ = QPixmap(size() * ratio);
        labelImage_.setDevicePixelRatio(ratio);
        labelImage_.fill(Qt::transparent);
        QPainter labelPainter(&labelImage_);
        labelPainter.setRenderHint(QPainter::Antialiasing);
        const qreal width = labelSize().width();
        // Whole device pixels keep the label sharp.
        const qreal x = std::round((this->width() - width) / 2 * ratio) / ratio;
        paintLabel(labelPainter, QRectF(x, 0, width, height()), style_.foreground(scheme));
        labelScheme_ = scheme;
        labelRatio_ = ratio;
        labelText_ = text();
    }
    painter.drawPixmap(QPointF(0, 0), labelImage_);
}

void GlassButton::paintEvent(QPaintEvent*) {
    // Comes before the plate is painted, so that a press without animation shows in this very
    // paint.
    followPress();
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    style_.paintBackground(painter, QRectF(rect()), scheme, pressProgress_, metrics_);
    if (!content_) {
        drawLabel(painter, scheme);
    }
}

void GlassButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The effect covers the whole button, so plate, label and content widget fade together.
        DisabledOpacity::follow(this, style_.opacity(false));
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        invalidateLabel();
    }
}

void GlassButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeContent();
}

void GlassButton::placeContent() {
    if (!content_) {
        return;
    }
    // Content larger than the button is cut down to its size, so the centring offsets never turn
    // negative.
    const QSize size = content_->sizeHint().boundedTo(this->size());
    content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

} // namespace velmo::app
