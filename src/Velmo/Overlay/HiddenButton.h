#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

namespace velmo::core {
class LiveSession;
}

namespace velmo::app {

class ListeningPulse;
class OverlayContext;
class SymbolView;

// The small round pill that stands for the overlay while it is hidden: a listening pulse, a
// warning badge while an audio source has failed, and a click that shows the overlay again. The
// overlay's drag handle while hidden, and an interactive piece. It follows the overlay's opacity
// and zoom while it shows.
class HiddenButton : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal diameter = 42;

    HiddenButton(core::LiveSession& live, const OverlayContext& context, QWidget* parent = nullptr);

    // Shown only while there is a problem.
    SymbolView* badge() const { return badge_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void applyOpacity();
    void applyMetrics();
    bool isInCircle(QPointF point) const;

    core::LiveSession& live_;
    const OverlayContext& context_;
    ListeningPulse* pulse_;
    SymbolView* badge_;
    bool pressed_ = false;
};

} // namespace velmo::app
