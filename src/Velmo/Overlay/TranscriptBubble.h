#pragma once

#include "Components/Metrics.h"
#include "Transcript/TranscriptTurn.h"

#include <QWidget>
#include <array>
#include <optional>

class QLabel;

namespace velmo::app {

// One speaker turn of the transcript panel, as wide as the panel's list: a chat bubble against
// the turn's side (the other party's leading, the user's trailing), at most 285.6 points wide,
// with the speaker's label and, once the turn is final, its start time beneath. The bubble's
// corner on its own side is tighter than the others; a volatile turn is drawn at 70 % opacity.
// The text can be selected.
class TranscriptBubble : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal maxWidth = 285.6;
    static constexpr qreal textPoints = 12.5;
    static constexpr qreal lineSpacing = 2;
    static constexpr qreal captionPoints = 10;
    static constexpr qreal horizontalPadding = 10;
    static constexpr qreal verticalPadding = 7;
    static constexpr qreal spacing = 3;
    static constexpr qreal cornerRadius = 14;
    static constexpr qreal ownCornerRadius = 4;
    static constexpr qreal volatileOpacity = 0.7;

    explicit TranscriptBubble(const core::TranscriptTurn& turn, QWidget* parent = nullptr);

    const core::TranscriptTurn& turn() const { return turn_; }
    void setTurn(const core::TranscriptTurn& turn);
    void setMetrics(const Metrics& metrics);

    // The text bubble's frame in this widget, at the current width.
    QRectF bubbleRect() const;
    // The caption as shown: the speaker's label, and the time when the turn is final.
    QString caption() const;
    QString timeText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        int width = -1;
        QSizeF bubble;
        qreal textHeight = 0;
    };
    const Layout& layoutFor(int width) const;
    void forgetLayouts();
    void applyTurn();
    // The text, escaped, in a paragraph that keeps its line breaks and spaces its lines.
    void applyText();
    void applyTextColor();
    qreal captionHeight() const;

    core::TranscriptTurn turn_;
    Metrics metrics_;
    QLabel* text_;
    // A layout asks for a few widths in one pass (its minimum and its own), so several are kept.
    mutable std::array<Layout, 4> layouts_;
    mutable std::size_t nextLayout_ = 0;
    // The text's width on one line, once per text.
    mutable std::optional<qreal> naturalWidth_;
};

} // namespace velmo::app
