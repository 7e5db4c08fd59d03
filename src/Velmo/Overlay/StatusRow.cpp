/*
 * Lays out a symbol, a text and an optional button in one row on glass. Everything is set in the
 * constructor, so new content or a new look takes a new row.
 */
#include "Overlay/StatusRow.h"

#include "Components/GlassButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/PieceFrames.h"
#include "Components/SymbolView.h"

#include <QHBoxLayout>
#include <algorithm>

namespace velmo::app {

StatusRow::StatusRow(const QString& symbol, const QString& text, const Color& tint, int opacity,
                     const Metrics& metrics, const QString& actionTitle, std::function<void()> retry,
                     QWidget* parent)
    : GlassBackground(std::max(opacity, 60), 11, parent) {
    setMetrics(metrics);
    PieceFrames::reportsPieceFrame(this);
    setMaximumWidth(metrics.pixels(maxWidth));

    auto* row = new QHBoxLayout(this);
    row->setSpacing(metrics.pixels(7));
    row->setContentsMargins(metrics.pixels(10), metrics.pixels(6), metrics.pixels(10), metrics.pixels(6));

    symbol_ = new SymbolView(symbol, fontPoints, tint, this);
    symbol_->setMetrics(metrics);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    label_ = new LineLimitedLabel(text, fontPoints, QFont::Normal, 3, this);
    label_->setMetrics(metrics);
    // The stretch of 1 gives the label the spare width, which pushes the button to the end.
    row->addWidget(label_, 1, Qt::AlignVCenter);

    // The callback decides whether there is a button: with an empty one, actionTitle goes unused
    // and button() stays null.
    if (retry) {
        row->addSpacing(metrics.pixels(6));
        button_ = new GlassButton(actionTitle, GlassButtonStyle::Kind::filled, buttonHeight, this);
        button_->setMetrics(metrics);
        // With the row as context, the callback is dropped when the row is destroyed.
        connect(button_, &GlassButton::clicked, this, std::move(retry));
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }
}

} // namespace velmo::app
