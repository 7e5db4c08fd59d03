#pragma once

#include <QWidget>

namespace velmo::app {

// The product's mark, drawn as vectors at any size: a teal tile with a white speech bubble and a
// small coral bubble over its corner; from 20 points up the white bubble has a face and the coral
// one typing dots. The widget is a square of `size` points.
class BrandMark : public QWidget {
    Q_OBJECT

public:
    // Below this size the face and the typing dots are left out.
    static constexpr qreal detailSize = 20;

    explicit BrandMark(qreal size, QWidget* parent = nullptr);

    qreal markSize() const { return size_; }
    void setMarkSize(qreal size);

    QSize sizeHint() const override;

    // Draws the mark into the square `rect`; `detailed` keeps the face and the typing dots.
    static void paint(QPainter& painter, const QRectF& rect, bool detailed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

} // namespace velmo::app
