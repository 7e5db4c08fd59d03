#pragma once

#include "Components/GlassButton.h"
#include "Live/AutoAnswerStatus.h"

namespace velmo::app {

class TextLabel;

// The answer panel's switch for automatic answers, which also shows where they stand: a status
// dot or a spinner beside the status text. It keeps the width of its longest text, "Question
// detected", whatever the status, so the header does not move as the status changes.
class AutoAnswerButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr qreal textPoints = 11.5;
    static constexpr qreal indicatorSpacing = 6;
    static constexpr qreal spinnerFrame = 9;

    explicit AutoAnswerButton(core::AutoAnswerStatus status, QWidget* parent = nullptr);

    core::AutoAnswerStatus status() const { return status_; }
    void setStatus(core::AutoAnswerStatus status);
    void setMetrics(const Metrics& metrics);

    // The dot or spinner shown now.
    QWidget* indicator() const { return indicator_; }
    TextLabel* statusLabel() const { return label_; }

private:
    void rebuild();

    core::AutoAnswerStatus status_;
    QWidget* indicator_ = nullptr;
    TextLabel* label_ = nullptr;
};

} // namespace velmo::app
