#include "Overlay/ScreenThumbnail.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/GlassBackground.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"
#include "Live/CapturedScreen.h"
#include "Overlay/SymbolButton.h"

#include <QPainter>
#include <cmath>

namespace velmo::app {

ScreenThumbnail::ScreenThumbnail(const core::CapturedScreen& screen, QWidget* parent)
    : QWidget(parent), id_(screen.id), image_(screen.image),
      remove_(new SymbolButton(QStringLiteral("xmark.circle.fill"), 13, 2,
                               QStringLiteral("Remove screenshot"), this)) {
    // A null image counts as no picture, so hasPicture, the size and the painting agree.
    if (image_ && image_->isNull()) {
        image_.reset();
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(id_); });
}

void ScreenThumbnail::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    remove_->setMetrics(metrics);
    updateGeometry();
    update();
}

QSizeF ScreenThumbnail::picturePoints() const {
    if (!image_ || image_->height() <= 0) {
        return {placeholderWidth, pictureHeight};
    }
    // The height is fixed and the width follows the proportions: 1920 by 1080 gives 52 * 1920 /
    // 1080, about 92.4 points. Starting from a qreal keeps the division from truncating.
    return {pictureHeight * image_->width() / image_->height(), pictureHeight};
}

QSize ScreenThumbnail::sizeHint() const {
    const QSizeF size = metrics_.scaled(picturePoints());
    // Rounded up so that a fraction of a pixel is not cut off: 92.4 becomes 93.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void ScreenThumbnail::resizeEvent(QResizeEvent*) {
    const QSize button = remove_->sizeHint();
    remove_->setGeometry(width() - button.width(), 0, button.width(), button.height());
}

void ScreenThumbnail::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    const qreal radius = metrics_.scaled(cornerRadius);
    // The clip rounds the picture's corners. It is lifted again before the border, which is drawn
    // over the picture's edge.
    painter.save();
    painter.setClipPath(ContinuousRoundedRect::path(frame, radius));
    if (image_) {
        painter.drawImage(frame, *image_);
    } else {
        const qreal side = metrics_.scaled(SymbolImage::sideForFont(20));
        SymbolImage::paint(painter, QRectF(frame.center() - QPointF(side, side) / 2, QSizeF(side, side)),
                           QStringLiteral("photo"), Theme::secondary().resolved(scheme));
    }
    painter.restore();
    const qreal line = metrics_.scaled(GlassBackground::hairlineWidth);
    painter.strokePath(ContinuousRoundedRect::innerStrokePath(frame, radius, line),
                       QPen(withOpacity(Theme::secondary().resolved(scheme), 0.4), line));
}

} // namespace velmo::app
