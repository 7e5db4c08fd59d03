#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class GlassButton;
class IconButton;
class ListeningPulseButton;
class TranscriptLine;

// The transcript folded into one line across the overlay: hide, the newest turn ("Them: …",
// cut at its head so the newest words show; dimmed while volatile) or a line saying whether
// anything is being transcribed, clear, and expand into the panel.
//
// Main thread only; it reads only the last turn of the session.
class TranscriptStrip : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal stripWidth = 830;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal buttonHeight = 24;
    static constexpr qreal volatileOpacity = 0.7;

    TranscriptStrip(core::LiveSession& live, OverlayContext& context, QWidget* parent = nullptr);

    TranscriptLine* line() const { return line_; }
    ListeningPulseButton* hideButton() const { return hide_; }
    GlassButton* clearButton() const { return clear_; }
    IconButton* expandButton() const { return expand_; }

private:
    void applyMetrics();
    void refreshShortcuts();
    void refreshLine();

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    Metrics metrics_;
    ListeningPulseButton* hide_ = nullptr;
    TranscriptLine* line_ = nullptr;
    GlassButton* clear_ = nullptr;
    IconButton* expand_ = nullptr;
};

} // namespace velmo::app
