#pragma once

#include <QProxyStyle>

namespace velmo::app {

// The style of a `SchemeScrollBar`: no arrows, the whole bar a groove that is not drawn, and the
// handle a rounded bar in the scroll bar's own colour. Laid out and drawn in one place, so the
// handle the mouse drags is the one on the screen. Other controls keep the base style.
class SchemeScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    SchemeScrollBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

} // namespace velmo::app
