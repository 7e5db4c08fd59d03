#pragma once

#include "Components/GlassButton.h"
#include "Live/AudioSourceState.h"

namespace velmo::app {

class StatusDot;

// One audio source of the toolbar: its symbol with a status mark on the top-trailing corner (a
// dim dot while off, a pulsing warning dot while starting, a live dot, dimmed while silent,
// while on, a white warning triangle on the danger look when it failed). The help text, which
// is also the accessibility label, says what a press does, or why the source failed.
class SourceButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr qreal buttonHeight = 30;
    static constexpr qreal symbolPoints = 13;
    static constexpr QSizeF frame{22, 30};
    // Levels up to this count as silence.
    static constexpr float silenceLevel = 0.004f;
    static constexpr qreal silentOpacity = 0.55;

    SourceButton(const QString& name, QWidget* parent = nullptr);

    // The state, level and the symbol to show; a change of level redraws only when it crosses
    // the silence level.
    void setSource(const QString& symbol, const core::AudioSourceState& state, float level);
    const core::AudioSourceState& state() const { return state_; }
    // The status dot, absent while the source has failed.
    StatusDot* dot() const { return dot_; }
    QString tooltip() const;
    void setMetrics(const Metrics& metrics);

protected:
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshIndicator();
    void placeDot();
    QRectF labelFrame() const;

    QString name_;
    core::AudioSourceState state_;
    bool isSounding_ = false;
    StatusDot* dot_ = nullptr;
};

} // namespace velmo::app
