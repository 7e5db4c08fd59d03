#pragma once

#include <QAbstractButton>

namespace velmo::app {

// One step of the editor's rail, a borderless button over its whole area: a numbered circle and
// the step's title. Reached steps have an accent circle with a white number; the current one has
// a semibold title.
class StepRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int circleSide = 24;

    StepRow(int index, const QString& title, QWidget* parent = nullptr);

    int index() const { return index_; }
    // The step the editor shows.
    void setCurrentStep(int step);
    bool isCurrent() const { return current_ == index_; }
    bool isReached() const { return index_ <= current_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    int index_;
    int current_ = 0;
};

} // namespace velmo::app
