#pragma once

#include "Model/Banner.h"

#include <QWidget>

namespace velmo::app {

class TextLabel;

// The transient message of the main window: a white symbol and text on a capsule, the danger
// colour for an error and translucent black otherwise. It never takes a click.
class BannerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 520;

    explicit BannerView(const Banner& banner, QWidget* parent = nullptr);

    const Banner& banner() const { return banner_; }
    QColor fill() const;
    TextLabel* textLabel() const { return text_; }
    QString symbol() const;

    qreal opacity() const;
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

private:
    Banner banner_;
    TextLabel* text_;
    QWidget* capsule_;
    qreal opacity_ = 0;
};

} // namespace velmo::app
