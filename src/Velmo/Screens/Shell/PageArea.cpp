/*
 * Holds one page at full size and floats the current banner above it. Setting a page replaces the
 * old one at once but delays its deletion, then puts the banner back on top. Setting a banner
 * sends the old one off and slides the new one in, so two can be visible for a moment while
 * banner_ points to the newer. Every placement goes through placeBanner, whose progress value
 * serves as both position and opacity; that is why opacity() is enough to place the banner again
 * after a resize.
 */
#include "Screens/Shell/PageArea.h"

#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Screens/Shell/BannerView.h"

#include <QPainter>
#include <QVariantAnimation>

namespace velmo::app {

PageArea::PageArea(QWidget* parent) : QWidget(parent) {}

void PageArea::setPage(QWidget* page) {
    if (page_) {
        // A page's own control may have changed the route: the page goes once that control's
        // signal has returned, never in the middle of it.
        page_->hide();
        page_->setParent(nullptr);
        page_->deleteLater();
    }
    // Null is accepted and leaves the area without a page.
    page_ = page;
    if (page_) {
        page_->setParent(this);
        page_->setGeometry(rect());
        page_->show();
        if (banner_) {
            // A newly added child lies on top of its siblings, so the banner is raised over it
            // again. It is also placed anew, as the new page may name another clearance.
            banner_->raise();
            placeBanner(banner_, banner_->opacity());
        }
    }
}

void PageArea::setBanner(const std::optional<Banner>& banner) {
    // Setting an equal banner again leaves the shown one alone rather than sliding it in a second
    // time.
    if (banner_ && banner && banner_->banner() == *banner) {
        return;
    }
    if (banner_) {
        slide(banner_, false);
        // The leaving banner stays a child of the area until slide disposes of it, but no longer
        // counts as the current one.
        banner_ = nullptr;
    }
    if (banner) {
        banner_ = new BannerView(*banner, this);
        banner_->show();
        banner_->raise();
        slide(banner_, true);
    }
}

std::pair<int, int> PageArea::restingSpan(const BannerView& banner, int width) const {
    // heightForWidth is not positive when the layout's height does not depend on its width; the
    // hint's height is used then.
    const int height =
        banner.heightForWidth(width) > 0 ? banner.heightForWidth(width) : banner.sizeHint().height();
    // A page without the property gives an invalid variant, which converts to 0. In an area 600
    // high, a clearance of 50 and a banner of 32 put the top at 600 - 50 - 18 - 32 = 500.
    const int clearance = page_ ? page_->property("bannerClearance").toInt() : 0;
    return {this->height() - clearance - bannerBottomMargin - height, height};
}

QRect PageArea::bannerRestingGeometry() const {
    if (!banner_) {
        return {};
    }
    const int width = std::min(banner_->sizeHint().width(), std::min(BannerView::maxWidth, this->width()));
    const auto [top, height] = restingSpan(*banner_, width);
    return {(this->width() - width) / 2, top, width, height};
}

void PageArea::placeBanner(BannerView* banner, qreal progress) const {
    const int width = std::min(banner->sizeHint().width(), std::min(BannerView::maxWidth, this->width()));
    const auto [restingY, height] = restingSpan(*banner, width);
    // Moves between the bottom edge and the resting place. With a height of 600 and a rest at 500,
    // progress 0 gives 600, 0.5 gives 550 and 1 gives 500.
    const int y = qRound(restingY + (1 - progress) * (this->height() - restingY));
    banner->setGeometry((this->width() - width) / 2, y, width, height);
    banner->setOpacity(progress);
}

void PageArea::slide(BannerView* banner, bool in) {
    const int duration = AnimationTiming::current().bannerSlideMs;
    // Without a duration the end state is reached at once: an arriving banner is placed at rest, a
    // leaving one deleted, so the caller must not use it afterwards.
    if (duration <= 0) {
        if (in) {
            placeBanner(banner, 1);
        } else {
            delete banner;
        }
        return;
    }
    auto* animation = new QVariantAnimation(banner);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // A leaving banner starts from the opacity it has, which is 1 at rest.
    animation->setStartValue(in ? 0.0 : banner->opacity());
    animation->setEndValue(in ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, banner,
            [this, banner](const QVariant& value) { placeBanner(banner, value.toReal()); });
    if (!in) {
        // The animation is a child of the banner, so deleting the banner directly here would
        // destroy the sender in the middle of its own signal.
        connect(animation, &QVariantAnimation::finished, banner, &QObject::deleteLater);
    }
    // Puts the banner at its starting point by hand, so that it is not painted at its default
    // geometry before the first step.
    placeBanner(banner, animation->startValue().toReal());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageArea::resizeEvent(QResizeEvent*) {
    if (page_) {
        page_->setGeometry(rect());
    }
    if (banner_) {
        // Passing the current opacity as progress keeps a banner in mid-slide at the same stage
        // for the new size.
        placeBanner(banner_, banner_->opacity());
    }
}

void PageArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground().resolved(SchemePalette::schemeOf(this)));
}

} // namespace velmo::app
