#pragma once

#include "Components/Color.h"
#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

#include <QString>
#include <functional>

namespace velmo::app {

class GlassButton;
class LineLimitedLabel;
class SymbolView;

// One status line of the overlay: a tinted symbol, up to three lines of text and, when it can be
// acted on, a button at the end; on glass, at most 830 points wide. An interactive piece.
class StatusRow : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal maxWidth = 830;
    static constexpr qreal fontPoints = 11.5;
    static constexpr qreal buttonHeight = 22;

    StatusRow(const QString& symbol, const QString& text, const Color& tint, int opacity,
              const Metrics& metrics, const QString& actionTitle = QStringLiteral("Retry"),
              std::function<void()> retry = {}, QWidget* parent = nullptr);

    LineLimitedLabel* label() const { return label_; }
    // Nothing for a row without an action.
    GlassButton* button() const { return button_; }

private:
    SymbolView* symbol_;
    LineLimitedLabel* label_;
    GlassButton* button_ = nullptr;
};

} // namespace velmo::app
