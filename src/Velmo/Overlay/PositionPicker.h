#pragma once

#include "Overlay/PickerHover.h"
#include "Settings/OverlayAnchor.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace velmo::app {

class PickerCell;
class PickerHint;

// The full-canvas grid over a dimmed screen on which the user picks where the overlay sits: six
// cells, one per anchor, the hovered one (or else the current anchor's) lit. A click on a cell
// chooses its anchor; Esc or a click on the dimmed backdrop chooses nothing. An interactive piece.
class PositionPicker : public QWidget {
    Q_OBJECT

public:
    using Choose = std::function<void(std::optional<core::OverlayAnchor>)>;

    static constexpr qreal dimOpacity = 0.42;
    static inline const QString hint = QStringLiteral("Choose where TalkZaffo sits \u00B7 Esc to cancel");

    PositionPicker(core::OverlayAnchor current, Choose choose, QWidget* parent = nullptr);

    core::OverlayAnchor current() const { return current_; }
    const PickerHover& hover() const { return hover_; }
    PickerCell* cell(core::OverlayAnchor anchor) const;
    PickerHint* hintLabel() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class PickerCell;
    void entered(core::OverlayAnchor anchor);
    void left(core::OverlayAnchor anchor);
    void chosen(std::optional<core::OverlayAnchor> anchor);

    core::OverlayAnchor current_;
    Choose choose_;
    PickerHover hover_;
    QList<PickerCell*> cells_;
    PickerHint* hint_;
};

} // namespace velmo::app
