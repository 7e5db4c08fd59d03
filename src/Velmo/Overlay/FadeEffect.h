#pragma once

#include <QGraphicsEffect>

namespace velmo::app {

// Draws a widget at an opacity and a scale about its centre, for a piece fading in or out.
class FadeEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit FadeEffect(QObject* parent = nullptr);

    qreal opacity() const { return opacity_; }
    qreal scale() const { return scale_; }
    void set(qreal opacity, qreal scale);

protected:
    void draw(QPainter* painter) override;

private:
    qreal opacity_ = 1;
    qreal scale_ = 1;
};

} // namespace velmo::app
