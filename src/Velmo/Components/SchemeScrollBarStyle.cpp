/*
 * Lays out and paints the handle of a SchemeScrollBar and passes other widgets on to Fusion.
 * Painting takes the handle's rectangle from subControlRect(), the same one that mouse hits are
 * tested against, and pixelMetric() supplies its least length. Sizes and colours are read from the
 * bar on each call, so the style keeps no state of its own and can serve many bars.
 */
#include "Components/SchemeScrollBarStyle.h"

#include "Components/SchemeScrollBar.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace velmo::app {

namespace {

const SchemeScrollBar* schemeBar(const QWidget* widget) {
    return qobject_cast<const SchemeScrollBar*>(widget);
}

} // namespace

SchemeScrollBarStyle::SchemeScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int SchemeScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                      const QWidget* widget) const {
    const SchemeScrollBar* bar = schemeBar(widget);
    if (bar && metric == PM_ScrollBarExtent) {
        return bar->metrics().pixels(SchemeScrollBar::width);
    }
    if (bar && metric == PM_ScrollBarSliderMin) {
        return bar->metrics().pixels(SchemeScrollBar::minimumHandleLength);
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect SchemeScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                           SubControl sub, const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider || !schemeBar(widget) || slider->orientation != Qt::Vertical) {
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    const QRect groove = slider->rect;
    // The handle's share of the groove is the page's share of the whole content: for a range of 0
    // to 300, a page of 100 and a groove of 200, span is 400 and the length 200 * 100 / 400 = 50.
    // The product is taken in 64 bits because it can exceed an int.
    const int span = slider->maximum - slider->minimum + slider->pageStep;
    const int length = slider->maximum == slider->minimum
                           ? groove.height()
                           : std::max(pixelMetric(PM_ScrollBarSliderMin, option, widget),
                                      int(qint64(groove.height()) * slider->pageStep / std::max(1, span)));
    // In a groove shorter than the least length the handle fills it, so the travel passed below is
    // never negative.
    const int handleLength = std::min(length, groove.height());
    // In the same example the travel is 200 - 50 = 150, so a slider position of 150 puts the
    // handle's top at 75.
    const int top = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                            groove.height() - handleLength, slider->upsideDown);
    const QRect handle(groove.left(), groove.top() + top, groove.width(), handleLength);
    switch (sub) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarSubPage:
        return QRect(groove.topLeft(), QPoint(groove.right(), handle.top() - 1));
    case SC_ScrollBarAddPage:
        return QRect(QPoint(groove.left(), handle.bottom() + 1), groove.bottomRight());
    // The line buttons get an empty rectangle, so no click can land on them.
    default:
        return QRect();
    }
}

void SchemeScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    const SchemeScrollBar* bar = schemeBar(widget);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const Metrics& metrics = bar->metrics();
    // With unscaled metrics this is (10 - 6) / 2 = 2, taken off all four sides: the painted handle
    // is thinner and shorter than the area the mouse can grab.
    const qreal inset =
        (metrics.scaled(SchemeScrollBar::width) - metrics.scaled(SchemeScrollBar::handleWidth)) / 2;
    const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                              .adjusted(inset, inset, -inset, -inset);
    const bool pressed = (option->activeSubControls & SC_ScrollBarSlider) && (option->state & State_Sunken);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pressed ? bar->pressedHandleColor() : bar->handleColor());
    const qreal radius = handle.width() / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

} // namespace velmo::app
