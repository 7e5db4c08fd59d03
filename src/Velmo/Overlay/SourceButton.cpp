/*
 * Keeps a source's state and whether it is sounding, and turns them into the button's look, help
 * text and corner mark. setSource filters out updates that change nothing visible, and
 * refreshIndicator then applies the rest. The mark is a child StatusDot in every state but failed,
 * where the dot is deleted and paintLabel draws a triangle in its place.
 */
#include "Overlay/SourceButton.h"

#include "Components/StatusDot.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

namespace {

constexpr qreal indicatorOffset = 4;
constexpr qreal trianglePoints = 8;

} // namespace

SourceButton::SourceButton(const QString& name, QWidget* parent)
    : GlassButton(GlassButtonStyle::Kind::quiet, buttonHeight, parent), name_(name) {
    setSymbolPoints(symbolPoints);
    refreshIndicator();
}

void SourceButton::setSource(const QString& symbol, const core::AudioSourceState& state, float level) {
    // Only the side of the threshold is kept, not the level. Going from 0.001 to 0.003 changes
    // nothing, 0.003 to 0.005 redraws, and exactly 0.004 is still silence.
    const bool sounding = level > silenceLevel;
    if (symbol == this->symbol() && state == state_ && sounding == isSounding_) {
        return;
    }
    setSymbol(symbol);
    state_ = state;
    isSounding_ = sounding;
    refreshIndicator();
}

QString SourceButton::tooltip() const {
    switch (state_.kind()) {
    case core::AudioSourceState::Kind::off:
        return QStringLiteral("Start listening to ") + name_ + u'.';
    case core::AudioSourceState::Kind::starting:
        return QStringLiteral("Starting ") + name_ + QStringLiteral("\u2026");
    case core::AudioSourceState::Kind::on:
        return QStringLiteral("Stop listening to ") + name_ + u'.';
    case core::AudioSourceState::Kind::failed:
        break;
    }
    // Only a failed source gets here; without an error text the help is empty.
    return state_.errorText().value_or(QString());
}

void SourceButton::refreshIndicator() {
    const bool failed = state_.kind() == core::AudioSourceState::Kind::failed;
    setKind(failed ? GlassButtonStyle::Kind::danger : GlassButtonStyle::Kind::quiet);
    setHelp(tooltip());
    // The pointer is cleared along with the dot, since setMetrics and placeDot test it before use.
    if (failed) {
        delete dot_;
        dot_ = nullptr;
        update();
        return;
    }
    // This dim colour stays for a source that is off; the branches below replace it for starting
    // and on.
    Color color = Theme::secondary().withOpacity(0.5);
    if (state_.kind() == core::AudioSourceState::Kind::starting) {
        color = Color(Theme::warning());
    } else if (state_.kind() == core::AudioSourceState::Kind::on) {
        color = Color(isSounding_ ? Theme::live() : withOpacity(Theme::live(), silentOpacity));
    }
    const bool pulsing = state_.kind() == core::AudioSourceState::Kind::starting;
    // A dot breathes only when it is pulsing as it first shows, so a new state gets a new dot.
    if (dot_ && dot_->isPulsing() != pulsing) {
        delete dot_;
        dot_ = nullptr;
    }
    if (!dot_) {
        dot_ = new StatusDot(color, pulsing, this);
        // Lets a press on the dot reach the button beneath it.
        dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot_->setMetrics(metrics());
        // A child created after its parent is on screen stays hidden until shown.
        dot_->show();
    } else {
        // Going between off and on, or between silent and sounding, keeps the dot and only
        // recolours it, as neither side pulses.
        dot_->setColor(color);
    }
    placeDot();
    update();
}

void SourceButton::setMetrics(const Metrics& metrics) {
    // The base class goes first, because placeDot measures with metrics().
    GlassButton::setMetrics(metrics);
    if (dot_) {
        dot_->setMetrics(metrics);
    }
    placeDot();
}

QSizeF SourceButton::labelSize() const {
    return metrics().scaled(frame);
}

QRectF SourceButton::labelFrame() const {
    const QSizeF size = labelSize();
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void SourceButton::placeDot() {
    if (!dot_) {
        return;
    }
    const QSize size = dot_->sizeHint();
    const QRectF label = labelFrame();
    const qreal offset = metrics().scaled(indicatorOffset);
    // The dot's right edge lies 4 points beyond the label frame and its top 4 points below the
    // frame's top. With the 22-point frame, that edge is 26 points from the frame's left.
    // toAlignedRect rounds outwards, so the dot does not lose part of a pixel.
    dot_->setGeometry(
        QRectF(label.right() - size.width() + offset, label.top() + offset, size.width(), size.height())
            .toAlignedRect());
}

void SourceButton::resizeEvent(QResizeEvent* event) {
    GlassButton::resizeEvent(event);
    placeDot();
}

void SourceButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const {
    const qreal side = metrics().scaled(SymbolImage::sideForFont(symbolPoints));
    SymbolImage::paint(painter, QRectF(rect.center() - QPointF(side, side) / 2, QSizeF(side, side)), symbol(),
                       ink);
    // The triangle uses the dot's offsets, so the mark keeps its corner when a source fails. It is
    // white whatever the ink.
    if (state_.kind() == core::AudioSourceState::Kind::failed) {
        const qreal mark = metrics().scaled(SymbolImage::sideForFont(trianglePoints));
        const qreal offset = metrics().scaled(indicatorOffset);
        SymbolImage::paint(painter, QRectF(rect.right() - mark + offset, rect.top() + offset, mark, mark),
                           QStringLiteral("exclamationmark.triangle.fill"), Qt::white);
    }
}

} // namespace velmo::app
