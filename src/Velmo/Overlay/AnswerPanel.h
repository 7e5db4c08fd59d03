#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"
#include "Overlay/AnswerShortcutTexts.h"

#include <QString>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class AnswerContent;
class AnswerResizeGrip;
class AutoAnswerButton;
class Divider;
class GlassButton;
class IconButton;
class SchemeScrollBar;
class TextLabel;

// The overlay's card of the live session's answers, one at a time. Its header pages through them,
// switches automatic answers, stops a running answer or asks for another, clears them and folds
// the card; its body scrolls the current answer (AnswerContent); a grip on the outer edge resizes
// the body. Everything it shows comes from the session's published state and its preferences,
// and every button calls a session operation; the panel itself keeps only whether it is folded
// and the drag under way. Without answers it is just the automatic-answer button.
//
// Main thread only; it follows the session's fine-grained change signals, so an answer streaming
// in updates only the card's answer text.
class AnswerPanel : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal panelWidth = 830;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal headerSpacing = 4;
    static constexpr qreal buttonHeight = 26;

    // `anchoredAtTop` until the anchor changes; then the anchor's row.
    AnswerPanel(core::LiveSession& live, OverlayContext& context, bool anchoredAtTop,
                AnswerShortcutTexts shortcuts, QWidget* parent = nullptr);
    ~AnswerPanel() override;

    bool isMinimized() const { return isMinimized_; }
    void setMinimized(bool minimized);

    // The card of the current answer, when there is one.
    // The keys named on the chips and in the help texts; a shortcut without keys has no chip.
    void setShortcuts(AnswerShortcutTexts shortcuts);
    AnswerContent* content() const { return content_; }
    QScrollArea* body() const { return body_; }
    AutoAnswerButton* autoAnswerButton() const { return autoAnswer_; }
    AnswerResizeGrip* resizeGrip() const;

private:
    void buildHeader();
    GlassButton* chipButton(const QString& symbol, const QString& text, const QString& keys, bool chipFirst);
    void applyMetrics();
    void refresh();
    void finishResize();
    void refreshHeader();
    void showCurrentMessage();
    void dropContent();
    void followCount();
    void scrollByStep();
    void resizeBy(qreal dy);

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    bool anchoredAtTop_;
    AnswerShortcutTexts shortcuts_;
    Metrics metrics_;
    bool isMinimized_ = false;
    std::optional<double> dragStartHeight_;
    // While the grip is dragged: the height shown, stored once the drag ends.
    std::optional<double> draggedHeight_;
    qsizetype shownCount_ = 0;
    std::optional<QString> shownID_;

    QWidget* header_ = nullptr;
    QWidget* navigation_ = nullptr;
    GlassButton* previous_ = nullptr;
    TextLabel* counter_ = nullptr;
    GlassButton* next_ = nullptr;
    GlassButton* latest_ = nullptr;
    AutoAnswerButton* autoAnswer_ = nullptr;
    QWidget* actions_ = nullptr;
    GlassButton* stop_ = nullptr;
    GlassButton* another_ = nullptr;
    GlassButton* clear_ = nullptr;
    IconButton* minimize_ = nullptr;
    Divider* divider_ = nullptr;
    QScrollArea* body_ = nullptr;
    SchemeScrollBar* scrollBar_ = nullptr;
    QWidget* bodyContent_ = nullptr;
    AnswerContent* content_ = nullptr;
    AnswerResizeGrip* topGrip_ = nullptr;
    AnswerResizeGrip* bottomGrip_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
};

} // namespace velmo::app
