#pragma once

#include <QWidget>

class QToolButton;

namespace velmo::app {

class TextLabel;

// A value's label beside a pair of small − and + buttons. The stepper holds no value: each press
// asks for one step down or up, and the owner shows the result with setLabel().
class ValueStepper : public QWidget {
    Q_OBJECT

public:
    ValueStepper(const QString& accessibleName, qreal labelPoints, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    QToolButton* decrementButton() const { return decrement_; }
    QToolButton* incrementButton() const { return increment_; }

signals:
    void stepped(int steps);

private:
    TextLabel* label_;
    QToolButton* decrement_;
    QToolButton* increment_;
};

} // namespace velmo::app
