#pragma once

#include "Model/Banner.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace velmo::app {

class BannerView;

// The page of the current route, filling the area, with the banner floating 18 points above its
// bottom edge, or above the page's own bar of buttons when the page names its height in the
// property "bannerClearance". A new banner slides in from the bottom edge while fading in; a cleared or
// replaced one slides out and fades.
class PageArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int bannerBottomMargin = 18;

    explicit PageArea(QWidget* parent = nullptr);

    QWidget* page() const { return page_; }
    // Takes ownership of `page` and deletes the one shown before.
    void setPage(QWidget* page);
    // The banner shown or arriving, none while no banner is set.
    BannerView* banner() const { return banner_; }
    void setBanner(const std::optional<Banner>& banner);
    // Where the shown banner comes to rest.
    QRect bannerRestingGeometry() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // 0: off the bottom edge and transparent; 1: at rest and opaque.
    void placeBanner(BannerView* banner, qreal progress) const;
    void slide(BannerView* banner, bool in);
    // Where the banner of `width` rests: its top and height.
    std::pair<int, int> restingSpan(const BannerView& banner, int width) const;

    QWidget* page_ = nullptr;
    QPointer<BannerView> banner_;
};

} // namespace velmo::app
