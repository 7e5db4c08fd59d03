#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"
#include "Practice/PracticeState.h"

#include <QList>

namespace velmo::core {
class LiveSession;
}

namespace velmo::app {

class GlassButton;
class SymbolView;
class TextLabel;

// The practice interview's line in the overlay: where the interview stands, the step, and the
// controls of that state, which call the session's practice operations. An interactive piece.
class PracticeBar : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal maxWidth = 830;
    static constexpr qreal fontPoints = 11.5;
    static constexpr qreal buttonHeight = 22;

    PracticeBar(core::LiveSession& live, core::PracticeState state, int opacity, const Metrics& metrics,
                QWidget* parent = nullptr);

    TextLabel* title() const { return title_; }
    // Nothing in the finished state.
    TextLabel* stepLabel() const { return step_; }
    const QList<GlassButton*>& buttons() const { return buttons_; }
    // The closing words of the finished state.
    TextLabel* closing() const { return closing_; }

private:
    SymbolView* symbol_;
    TextLabel* title_;
    TextLabel* step_ = nullptr;
    TextLabel* closing_ = nullptr;
    QList<GlassButton*> buttons_;
};

} // namespace velmo::app
