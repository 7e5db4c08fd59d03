#pragma once

#include "Components/GlassButton.h"

namespace velmo::app {

class ListeningPulse;

// A quiet glass button whose label is the listening pulse in the live colour (dot size 8),
// centred in a frame 22 points wide and as high as the button: the transcript's hide and show
// buttons. `help` is the hover help and the accessibility label.
class ListeningPulseButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr qreal frameWidth = 22;
    static constexpr qreal dotSize = 8;

    ListeningPulseButton(bool active, qreal height, const QString& help, QWidget* parent = nullptr);

    ListeningPulse* pulse() const { return pulse_; }
    void setActive(bool active);
    void setMetrics(const Metrics& metrics);

protected:
    QSizeF labelSize() const override;

private:
    ListeningPulse* pulse_;
};

} // namespace velmo::app
