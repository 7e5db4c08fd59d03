#pragma once

#include <QPushButton>

namespace velmo::app {

class ProgressSpinner;
class TextLabel;

// A standard push button whose label can be led by a small spinning indicator while its work runs.
class SpinnerButton final : public QPushButton {
    Q_OBJECT

public:
    explicit SpinnerButton(const QString& label, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    bool isSpinning() const;
    void setSpinning(bool spinning);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    ProgressSpinner* spinner_;
    TextLabel* label_;
};

} // namespace velmo::app
