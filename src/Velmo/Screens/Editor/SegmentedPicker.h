#pragma once

#include "Components/Metrics.h"

#include <QStringList>
#include <QWidget>

namespace velmo::app {

// A row of segments of which one is chosen, as wide as its titles. A click or the arrow keys
// choose a segment; only the user's choice is announced.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QString& accessibleName, QStringList titles, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QString currentTitle() const { return titles_.value(current_); }
    // Where a segment is drawn, in the picker's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    int segmentWidth(int index) const;

    QStringList titles_;
    int current_ = 0;
    Metrics metrics_;
};

} // namespace velmo::app
