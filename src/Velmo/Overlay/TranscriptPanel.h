#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

#include <QHash>
#include <QList>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class Divider;
class GlassButton;
class IconButton;
class LineLimitedLabel;
class SchemeScrollBar;
class ListeningPulseButton;
class SymbolView;
class TextLabel;
class TranscriptBubble;

// The transcript as a side panel, 340 points wide: a header (hide, the session's language,
// clear, minimise) over the last 100 turns as chat bubbles, newest at the bottom, or a line
// saying whether anything is being transcribed. Bubbles are kept by turn id, so a change of the
// transcript touches only the bubbles of turns that changed or came in. The list stays at its
// bottom while new speech comes in, unless the user has scrolled up.
//
// Main thread only; everything shown comes from the session and the preferences.
class TranscriptPanel : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal panelWidth = 340;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal buttonHeight = 26;
    static constexpr qreal maxListHeight = 380;
    static constexpr qsizetype shownTurns = 100;

    TranscriptPanel(core::LiveSession& live, OverlayContext& context, QWidget* parent = nullptr);

    // The shown bubbles, oldest first.
    const QList<TranscriptBubble*>& bubbles() const { return bubbles_; }
    // The note about older turns, shown only when some are left out.
    TextLabel* olderTurnsNote() const { return note_; }
    TextLabel* emptyText() const { return empty_; }
    LineLimitedLabel* languageLabel() const { return language_; }
    QScrollArea* list() const { return list_; }
    ListeningPulseButton* hideButton() const { return hide_; }
    GlassButton* clearButton() const { return clear_; }
    IconButton* minimizeButton() const { return minimize_; }

private:
    void applyMetrics();
    void refreshShortcuts();
    void syncTurns();
    void refreshEmpty();
    void refreshLanguage();
    void fitList();

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    Metrics metrics_;
    bool pinnedToBottom_ = true;

    QWidget* header_ = nullptr;
    ListeningPulseButton* hide_ = nullptr;
    SymbolView* globe_ = nullptr;
    LineLimitedLabel* language_ = nullptr;
    QSpacerItem* headerSpace_ = nullptr;
    GlassButton* clear_ = nullptr;
    IconButton* minimize_ = nullptr;
    Divider* divider_ = nullptr;
    QScrollArea* list_ = nullptr;
    SchemeScrollBar* scrollBar_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    TextLabel* note_ = nullptr;
    TextLabel* empty_ = nullptr;
    QList<TranscriptBubble*> bubbles_;
    QHash<QString, TranscriptBubble*> bubblesByID_;
};

} // namespace velmo::app
