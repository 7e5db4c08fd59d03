#include "Screens/Shell/BannerView.h"

#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace velmo::app {

namespace {

constexpr int paddingX = 14;
constexpr int paddingY = 9;
constexpr qreal fontPoints = 12.5;

} // namespace

BannerView::BannerView(const Banner& banner, QWidget* parent) : QWidget(parent), banner_(banner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(banner.text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    row->setSpacing(6);
    auto* symbolView = new SymbolView(symbol(), fontPoints, Color(Qt::white), this);
    text_ = new TextLabel(banner.text, fontPoints, QFont::Medium, this);
    text_->setColor(Color(Qt::white));
    text_->setWordWrap(true);
    row->addWidget(symbolView, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

QColor BannerView::fill() const {
    return banner_.isError ? Theme::danger() : QColor(0, 0, 0, qRound(255 * 0.82));
}

QString BannerView::symbol() const {
    return banner_.isError ? QStringLiteral("exclamationmark.triangle.fill")
                           : QStringLiteral("checkmark.circle.fill");
}

QSize BannerView::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    if (natural.width() <= maxWidth) {
        return natural;
    }
    return {maxWidth, heightForWidth(maxWidth)};
}

void BannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const qreal radius = std::min(bounds.height() / 2, qreal(18));
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fill());
}

} // namespace velmo::app
