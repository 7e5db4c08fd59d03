#pragma once

#include <Models/PracticeSetup.h>
#include <Models/Session.h>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;

namespace velmo::core {
class AppSettings;
class Clock;
} // namespace velmo::core

namespace velmo::app {

class AppModel;
class ButtonSpinner;
class EngineRow;
class MicrophonePreview;
class MicrophoneRow;
class Permissions;
class PracticeSetupSheet;
class PreviewAudio;
class ProminentButton;
class ScreenRecordingRow;
class ScreenSharingRow;
class SystemAudioRow;
class TextLabel;

// The last page before a live session: the permissions it needs, the microphone and its level, the
// check of the other side's audio, the answer engine, screen-sharing privacy, and the buttons that
// start the session, rehearse it or edit it.
//
// The microphone is open for the level meter only while the page is shown, access is there and the
// microphone switch is on; it is released before a start.
class ConnectView final : public QWidget {
    Q_OBJECT

public:
    // Starts the session live with the interviewer of `practice` when there is one, and calls
    // `done` on the main thread once the start is over, whether or not it left the page.
    using StartLive =
        std::function<void(const QString& sessionID, bool captureAudio,
                           const std::optional<core::PracticeSetup>& practice, std::function<void()> done)>;

    static constexpr int maximumColumnWidth = 680;

    ConnectView(AppModel& model, core::Session session, PreviewAudio& audio, const core::Clock& clock,
                StartLive startLive, QWidget* parent = nullptr);
    ~ConnectView() override;

    MicrophonePreview& preview() const { return *preview_; }
    bool isStarting() const { return isStarting_; }
    // The practice set-up while it is shown.
    PracticeSetupSheet* practiceSheet() const { return sheet_; }

    QPushButton* backButton() const { return back_; }
    TextLabel* sessionTitleLabel() const { return sessionTitle_; }
    TextLabel* subtitleLabel() const { return subtitle_; }
    MicrophoneRow* microphoneRow() const { return microphoneRow_; }
    SystemAudioRow* systemAudioRow() const { return systemAudioRow_; }
    ScreenRecordingRow* screenRecordingRow() const { return screenRow_; }
    EngineRow* engineRow() const { return engineRow_; }
    ScreenSharingRow* screenSharingRow() const { return sharingRow_; }
    ProminentButton* startButton() const { return startButton_; }
    QPushButton* practiseButton() const { return practiseButton_; }
    QPushButton* editButton() const { return editButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeColumn();
    QWidget* makeHeader(QWidget* parent);
    QWidget* makeFooter(QWidget* parent);
    void restartPreview();
    void start(bool practice);
    void setStarting(bool starting);
    void openPracticeSheet();
    void closePracticeSheet();
    void refreshSubtitle();
    void refreshFooter();
    void applyColors();

    AppModel& model_;
    core::AppSettings& settings_;
    Permissions& permissions_;
    const core::Session session_;
    PreviewAudio& audio_;
    StartLive startLive_;
    MicrophonePreview* preview_;
    bool isStarting_ = false;
    bool shown_ = false;
    PracticeSetupSheet* sheet_ = nullptr;

    QScrollArea* scroll_ = nullptr;
    QPushButton* back_ = nullptr;
    TextLabel* sessionTitle_ = nullptr;
    TextLabel* subtitle_ = nullptr;
    MicrophoneRow* microphoneRow_ = nullptr;
    SystemAudioRow* systemAudioRow_ = nullptr;
    ScreenRecordingRow* screenRow_ = nullptr;
    EngineRow* engineRow_ = nullptr;
    ScreenSharingRow* sharingRow_ = nullptr;
    ProminentButton* startButton_ = nullptr;
    ButtonSpinner* startSpinner_ = nullptr;
    QPushButton* practiseButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
};

} // namespace velmo::app
