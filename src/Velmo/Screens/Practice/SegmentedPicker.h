#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace velmo::app {

// One choice out of a few, as a row of joined buttons of their natural width.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QString& accessibleName, const QStringList& titles, QWidget* parent = nullptr);

    int currentIndex() const;
    // Shows the choice without announcing it.
    void setCurrentIndex(int index);
    QPushButton* segment(int index) const;

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The user chose the segment at `index`.
    void chosen(int index);

private:
    void applyColors();

    QButtonGroup* group_;
};

} // namespace velmo::app
