/*
 * Draws one banner message as a rounded capsule with a symbol and wrapping text. The banner is
 * fixed at construction, and its fill and symbol follow from the error flag. After that only the
 * opacity changes: setOpacity switches between a shadow on the capsule at full opacity and a fade
 * on the whole widget below it. sizeHint asks for the width of the text on one line, up to
 * maxWidth, so the parent can place the banner.
 */
#include "Screens/Shell/BannerView.h"

#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr int paddingX = 14;
constexpr int paddingY = 9;
constexpr qreal fontPoints = 12.5;
// Half the height of a one-line banner.
constexpr int capsuleRadius = 16;

} // namespace

BannerView::BannerView(const Banner& banner, QWidget* parent) : QWidget(parent), banner_(banner) {
    // Clicks pass through to whatever lies beneath the banner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(banner.text);
    // The capsule carries the shadow and the banner the fade: a widget holds one effect only.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* capsule = new QFrame(this);
    capsule->setObjectName(QStringLiteral("capsule"));
    const QColor color = fill();
    // The selector names the capsule, so the fill and the rounded corners are not inherited by the
    // symbol and label inside it.
    capsule->setStyleSheet(
        QStringLiteral("#capsule { background-color: rgba(%1, %2, %3, %4); border-radius: %5px; }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha())
            .arg(capsuleRadius));
    outer->addWidget(capsule);
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    row->setSpacing(6);
    auto* symbolView = new SymbolView(symbol(), fontPoints, Color(Qt::white), capsule);
    text_ = new TextLabel(banner.text, fontPoints, QFont::Medium, capsule);
    text_->setColor(Color(Qt::white));
    text_->setWordWrap(true);
    row->addWidget(symbolView, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
    // Must be set before setOpacity, which uses the capsule. As opacity_ starts at 0, that first
    // call counts as a change and installs the shadow.
    capsule_ = capsule;
    setOpacity(1);
}

qreal BannerView::opacity() const {
    return opacity_;
}

// Qt draws no effect nested in another, so the shadow is shown at rest and the fade while sliding.
void BannerView::setOpacity(qreal opacity) {
    // Tells a repeated call at full opacity, as after a resize, from an arrival there. The repeat
    // keeps the shadow it has; coming from 0.9, the fade is dropped and a new shadow made.
    const bool wasAtRest = opacity_ >= 1 && capsule_->graphicsEffect();
    opacity_ = opacity;
    if (opacity_ >= 1) {
        if (!wasAtRest) {
            // Qt deletes the effect it replaces, so the old fade needs no delete of its own.
            setGraphicsEffect(nullptr);
            auto* shadow = new QGraphicsDropShadowEffect(capsule_);
            shadow->setColor(QColor(0, 0, 0, 51));
            shadow->setBlurRadius(10);
            shadow->setOffset(0, 4);
            capsule_->setGraphicsEffect(shadow);
        }
        return;
    }
    // The shadow goes before the fade is installed, so that the two are not nested.
    capsule_->setGraphicsEffect(nullptr);
    // The steps of a slide share one fade effect; it is created only at the first step away from
    // rest.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade);
    }
    fade->setOpacity(opacity_);
}

QColor BannerView::fill() const {
    // 0.82 of 255 is 209.1, so the black gets an alpha of 209.
    return banner_.isError ? Theme::danger() : QColor(0, 0, 0, qRound(255 * 0.82));
}

QString BannerView::symbol() const {
    return banner_.isError ? QStringLiteral("exclamationmark.triangle.fill")
                           : QStringLiteral("checkmark.circle.fill");
}

QSize BannerView::sizeHint() const {
    // A wrapping label hints a narrow width; the banner grows to its whole text first.
    const int oneLine = QWidget::sizeHint().width() - text_->sizeHint().width() +
                        text_->fontMetrics().horizontalAdvance(banner_.text) + 1;
    // The hint less the label's share leaves the margins, symbol and spacing. With a hint of 200,
    // a label hint of 150 and a text 400 wide, the sum is 200 - 150 + 400 + 1 = 451 and the text
    // stays on one line. A text of 600 gives 651, is held to 520 and wraps, and the height is then
    // taken for that width.
    const int width = std::min(oneLine, maxWidth);
    return {width, heightForWidth(width)};
}

} // namespace velmo::app
