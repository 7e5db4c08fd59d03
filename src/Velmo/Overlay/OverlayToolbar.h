#pragma once

#include "Components/GlassBackground.h"
#include "Components/Metrics.h"

#include <QPointF>

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class GlassButton;
class IconButton;
class InputDeviceList;
class ListeningPulseButton;
class MicrophoneMenu;
class MoreMenu;
class MoveHandle;
class ProgressSpinner;
class SessionClock;
class SourceButton;
class SymbolView;

// The overlay's main bar, 830 points wide: the audio sources and the microphone menu (after a
// "Show transcript" button while the transcript is hidden); Answer, Screenshot and Chat; the move
// handle, Hide, the session clock, the More menu and End. It keeps no state: everything it shows
// comes from the session and the preferences, and every control calls a session operation, a
// preference or an overlay action. The move handle's drag is reported, for whoever moves the
// overlay, through moveDragged and moveDragEnded; its tap opens the position picker.
//
// Main thread only.
class OverlayToolbar : public GlassBackground {
    Q_OBJECT

public:
    static constexpr qreal barWidth = 830;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal buttonHeight = 30;
    static constexpr qreal groupSpacing = 4;
    static constexpr qreal trailingSpacing = 2;

    OverlayToolbar(core::LiveSession& live, OverlayContext& context, InputDeviceList& devices,
                   QWidget* parent = nullptr);

    ListeningPulseButton* showTranscriptButton() const { return showTranscript_; }
    SourceButton* systemAudioButton() const { return systemAudio_; }
    SourceButton* microphoneButton() const { return microphone_; }
    MicrophoneMenu* microphoneMenu() const { return microphoneMenu_; }
    GlassButton* answerButton() const { return answer_; }
    GlassButton* screenshotButton() const { return screenshot_; }
    ProgressSpinner* screenshotSpinner() const { return spinner_; }
    GlassButton* chatButton() const { return chat_; }
    MoveHandle* moveHandle() const { return handle_; }
    IconButton* hideButton() const { return hide_; }
    SessionClock* clock() const { return clock_; }
    MoreMenu* moreMenu() const { return more_; }
    GlassButton* endButton() const { return end_; }

signals:
    // The move handle's drag: the pointer's travel since the press, in screen points.
    void moveDragged(QPointF translation);
    void moveDragEnded(QPointF translation);

private:
    QWidget* group(qreal spacing);
    GlassButton* buildScreenshotButton(QWidget* parent);
    void applyMetrics();
    void refreshShortcuts();
    void refreshSources();
    void refreshCapture();
    void refreshChat();
    void refreshTranscript();

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    Metrics metrics_;

    QWidget* leading_ = nullptr;
    QWidget* centre_ = nullptr;
    QWidget* trailing_ = nullptr;
    ListeningPulseButton* showTranscript_ = nullptr;
    SourceButton* systemAudio_ = nullptr;
    SourceButton* microphone_ = nullptr;
    MicrophoneMenu* microphoneMenu_ = nullptr;
    GlassButton* answer_ = nullptr;
    GlassButton* screenshot_ = nullptr;
    SymbolView* screenshotSymbol_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    GlassButton* chat_ = nullptr;
    MoveHandle* handle_ = nullptr;
    IconButton* hide_ = nullptr;
    SessionClock* clock_ = nullptr;
    MoreMenu* more_ = nullptr;
    GlassButton* end_ = nullptr;
};

} // namespace velmo::app
