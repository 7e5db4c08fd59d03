#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace velmo::app {

// A row of mutually exclusive segments at their natural width, the chosen one raised on a
// plate. Each segment is a text with an optional symbol before it.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedPicker(const QString& accessibleName, QWidget* parent = nullptr);

    void addSegment(const QString& text, const QString& symbol = {});
    QAbstractButton* segment(int index) const;
    // -1 while nothing is chosen.
    int currentIndex() const;
    // Changes the shown choice without emitting activated().
    void setCurrentIndex(int index);

signals:
    // The user chose a segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QButtonGroup* group_;
    QList<QAbstractButton*> segments_;
};

} // namespace velmo::app
