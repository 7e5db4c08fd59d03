/*
 * Shows one transcript turn as a painted bubble with a selectable label on top and a caption
 * below. Everything is measured by layoutFor, whose results serve the height, the bubble's frame,
 * the label's place and the painting, so these agree. The measurements are cached, and a change of
 * text or font has to drop them through forgetLayouts before the next one is asked for. Turns come
 * in through setTurn and scale through setMetrics.
 */
#include "Overlay/TranscriptBubble.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Models/Speaker.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velmo::app {

namespace {

// A rectangle whose bottom corner on `trailing`'s side has radius `own` and the others `radius`.
QPainterPath bubblePath(const QRectF& rect, qreal radius, qreal own, bool trailing) {
    const qreal bottomLeft = trailing ? radius : own;
    const qreal bottomRight = trailing ? own : radius;
    QPainterPath path;
    path.moveTo(rect.left() + radius, rect.top());
    path.lineTo(rect.right() - radius, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * radius, rect.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRight);
    path.arcTo(QRectF(rect.right() - 2 * bottomRight, rect.bottom() - 2 * bottomRight, 2 * bottomRight,
                      2 * bottomRight),
               0, -90);
    path.lineTo(rect.left() + bottomLeft, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(rect.left(), rect.top() + radius);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, 2 * radius), 180, -90);
    path.closeSubpath();
    return path;
}

// The text as a paragraph of its own, escaped so that it shows as typed: line breaks and runs of
// spaces kept, and the lines `spacing` pixels apart. A plain-text label cannot space its lines.
QString spacedParagraph(const QString& text, qreal spacing) {
    // The text goes in last, so a "%1" inside a turn is shown as it is and not taken for a place
    // to fill.
    return QStringLiteral("<div style=\"white-space: pre-wrap; line-height: %1px; "
                          "-qt-line-height-type: line-distance;\">%2</div>")
        .arg(spacing, 0, 'f', 2)
        .arg(text.toHtmlEscaped());
}

} // namespace

TranscriptBubble::TranscriptBubble(const core::TranscriptTurn& turn, QWidget* parent)
    : QWidget(parent), turn_(turn), text_(new QLabel(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height depends on how the text wraps, so layouts have to ask heightForWidth for it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAutoFillBackground(false);
    text_->setFont(metrics_.font(textPoints));
    applyTurn();
}

void TranscriptBubble::setTurn(const core::TranscriptTurn& turn) {
    // An unchanged turn costs nothing here, and it leaves a selection in the label alone.
    if (turn == turn_) {
        return;
    }
    turn_ = turn;
    applyTurn();
}

void TranscriptBubble::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    text_->setFont(metrics_.font(textPoints));
    applyText();
    // The font can change while the paragraph stays the same, in which case applyText drops
    // nothing; the old measurements have to go either way.
    forgetLayouts();
    updateGeometry();
    update();
}

void TranscriptBubble::applyText() {
    const QString paragraph = spacedParagraph(turn_.text, metrics_.scaled(lineSpacing));
    // Setting the text again would lay it out anew, so a turn that changes only its speaker or its
    // volatile state keeps its label and measurements.
    if (text_->text() != paragraph) {
        text_->setText(paragraph);
        forgetLayouts();
        updateGeometry();
    }
}

void TranscriptBubble::applyTurn() {
    applyText();
    setAccessibleName(core::label(turn_.speaker) + QStringLiteral(" said: ") + turn_.text);
    text_->setAccessibleName(accessibleName());
    applyTextColor();
    // The handler ignores its event, so it can be called directly. A new text or speaker can
    // change the bubble's frame while the widget keeps its size, and then no resize would come to
    // move the label.
    resizeEvent(nullptr);
    update();
}

void TranscriptBubble::applyTextColor() {
    QPalette palette = text_->palette();
    const QColor ink = Theme::primary().resolved(SchemePalette::schemeOf(this));
    // The label paints itself, out of reach of the opacity set in paintEvent, so its fading goes
    // into the text colour's alpha.
    palette.setColor(QPalette::WindowText, withOpacity(ink, turn_.isVolatile ? volatileOpacity : 1.0));
    text_->setPalette(palette);
}

void TranscriptBubble::changeEvent(QEvent* event) {
    // The ink depends on the colour scheme. Setting the label's palette sends this event to the
    // label, not back to this widget, so it doesn't loop.
    if (event->type() == QEvent::PaletteChange) {
        applyTextColor();
    }
    QWidget::changeEvent(event);
}

qreal TranscriptBubble::captionHeight() const {
    return QFontMetricsF(metrics_.font(captionPoints, QFont::DemiBold)).height();
}

void TranscriptBubble::forgetLayouts() {
    // Default entries have a width of -1, which marks them as unused.
    layouts_.fill({});
    naturalWidth_.reset();
}

// Measures the bubble for a widget width, or returns a kept result. The reference points into the
// small ring of entries, so it holds only until later misses overwrite that entry; use it at once.
const TranscriptBubble::Layout& TranscriptBubble::layoutFor(int width) const {
    for (const Layout& layout : layouts_) {
        if (layout.width == width) {
            return layout;
        }
    }
    const qreal padX = metrics_.scaled(horizontalPadding);
    const qreal padY = metrics_.scaled(verticalPadding);
    const qreal bubbleMax = std::min<qreal>(width, metrics_.scaled(maxWidth));
    // Rounded down so that the bubble stays within its limit, and at least 1 so that a very narrow
    // widget still gets a usable width. With unscaled metrics and a width of 400, this is
    // floor(285.6 - 20) = 265.
    const int textMax = std::max(1, int(std::floor(bubbleMax - 2 * padX)));
    if (!naturalWidth_) {
        const QFontMetricsF font(text_->font());
        qreal natural = 0;
        // The widest of the text's own lines decides, as each line break starts a new one.
        for (const QString& line : turn_.text.split(u'\n')) {
            natural = std::max(natural, font.horizontalAdvance(line));
        }
        naturalWidth_ = natural;
    }
    // The bubble hugs a short text and wraps a long one at its widest.
    const int textWidth = std::min(textMax, int(std::ceil(*naturalWidth_)) + 1);
    // The label spaces its last line too; the bubble's padding is measured from the text itself.
    const qreal textHeight = text_->heightForWidth(textWidth) - metrics_.scaled(lineSpacing);
    // The oldest entry is overwritten once the ring is full.
    Layout& layout = layouts_[nextLayout_];
    nextLayout_ = (nextLayout_ + 1) % layouts_.size();
    layout = {width, QSizeF(textWidth + 2 * padX, textHeight + 2 * padY), textHeight};
    return layout;
}

int TranscriptBubble::heightForWidth(int width) const {
    const Layout& layout = layoutFor(width);
    return int(std::ceil(layout.bubble.height() + metrics_.scaled(spacing) + captionHeight()));
}

QSize TranscriptBubble::sizeHint() const {
    const int width = metrics_.pixels(maxWidth);
    return {width, heightForWidth(width)};
}

QRectF TranscriptBubble::bubbleRect() const {
    const QSizeF bubble = layoutFor(width()).bubble;
    const bool trailing = turn_.speaker == core::Speaker::me;
    // A trailing bubble ends at the widget's right edge: 122 wide in a widget of 300, it starts at
    // 178.
    return {trailing ? width() - bubble.width() : 0, 0, bubble.width(), bubble.height()};
}

QString TranscriptBubble::timeText() const {
    if (turn_.isVolatile) {
        return {};
    }
    // The start is in seconds since the epoch and becomes whole milliseconds, so 1.5 gives 1500;
    // the result is shown in local time.
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(turn_.startedAt * 1000)));
    return QLocale().toString(started.time(), QLocale::ShortFormat);
}

QString TranscriptBubble::caption() const {
    const QString time = timeText();
    return time.isEmpty() ? core::label(turn_.speaker) : core::label(turn_.speaker) + u' ' + time;
}

void TranscriptBubble::resizeEvent(QResizeEvent*) {
    const QRectF bubble = bubbleRect();
    const qreal padX = metrics_.scaled(horizontalPadding);
    const qreal padY = metrics_.scaled(verticalPadding);
    // Rounding outwards to whole pixels keeps the label at least as large as the text was
    // measured.
    text_->setGeometry(QRectF(bubble.left() + padX, bubble.top() + padY, bubble.width() - 2 * padX,
                              layoutFor(width()).textHeight)
                           .toAlignedRect());
}

void TranscriptBubble::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const bool mine = turn_.speaker == core::Speaker::me;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = bubbleRect();
    const QColor fill =
        mine ? withOpacity(Theme::accent().resolved(scheme), scheme == ColorScheme::dark ? 0.42 : 0.18)
             : Theme::raised(scheme);
    // Only the bubble's fill fades here; the caption below is drawn at full opacity.
    painter.setOpacity(turn_.isVolatile ? volatileOpacity : 1.0);
    painter.fillPath(
        bubblePath(bubble, metrics_.scaled(cornerRadius), metrics_.scaled(ownCornerRadius), mine), fill);
    painter.setOpacity(1.0);

    // The caption row, padded 4 points from the bubble's side.
    const qreal top = bubble.bottom() + metrics_.scaled(spacing);
    const qreal height = captionHeight();
    const qreal pad = metrics_.scaled(4);
    const QFont labelFont = metrics_.font(captionPoints, QFont::DemiBold);
    const QFont timeFont = metrics_.font(captionPoints);
    const QString label = core::label(turn_.speaker);
    const QString time = timeText();
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label);
    const qreal timeWidth = time.isEmpty() ? 0 : QFontMetricsF(timeFont).horizontalAdvance(time);
    const qreal gap = time.isEmpty() ? 0 : metrics_.scaled(4);
    const qreal rowWidth = labelWidth + gap + timeWidth;
    // The caption is drawn from left to right on both sides, so for the user's turns the whole row
    // is measured first and its start counted back from the right edge.
    qreal x = mine ? width() - pad - rowWidth : pad;
    painter.setFont(labelFont);
    painter.setPen((mine ? Theme::accent() : Theme::coral()).resolved(scheme));
    // The extra pixel leaves room for rounding in the measured width; the time below gets the
    // same.
    painter.drawText(QRectF(x, top, labelWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, label);
    if (!time.isEmpty()) {
        x += labelWidth + gap;
        painter.setFont(timeFont);
        painter.setPen(Theme::tertiary().resolved(scheme));
        painter.drawText(QRectF(x, top, timeWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, time);
    }
}

} // namespace velmo::app
