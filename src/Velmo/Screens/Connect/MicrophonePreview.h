#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace velmo::core {
class AudioCapturing;
class Clock;
} // namespace velmo::core

namespace velmo::app {

class PreviewAudio;

// The connect step's live microphone level: the root mean square of the newest buffer of a running
// capture, 0 while stopped.
//
// Threading: start, stop and the getters run on the main thread. The capture's handler runs on its
// audio thread; it computes the level there and hands it to the main thread by a queued call, at
// most one per levelInterval (later buffers in the same interval are left out). A call that
// arrives after stop() or after a newer start() is dropped, so once stop() has returned the level
// stays 0 until the next start, even for buffers that were already on their way.
class MicrophonePreview final : public QObject {
    Q_OBJECT

public:
    static constexpr double levelInterval = 1.0 / 30;

    // `audio` and `clock` outlive the preview; the clock is read on the audio thread.
    MicrophonePreview(PreviewAudio& audio, const core::Clock& clock, QObject* parent = nullptr);
    ~MicrophonePreview() override;

    float level() const { return level_; }
    // The text of the last failed start; cleared by a successful one.
    const std::optional<QString>& error() const { return error_; }
    bool isRunning() const { return capture_ != nullptr; }

    // The empty UID stands for the system's default input. Never fails: a failure is kept in
    // error() and the preview stays stopped.
    void start(const QString& deviceUID);
    // Safe when already stopped.
    void stop();

signals:
    void levelChanged(float level);
    void errorChanged();

private:
    void receive(quint64 generation, float level);
    void setLevel(float level);
    void setError(std::optional<QString> error);

    PreviewAudio& audio_;
    const core::Clock& clock_;
    std::unique_ptr<core::AudioCapturing> capture_;
    // Numbers the starts; only readings of the running one count.
    quint64 generation_ = 0;
    float level_ = 0;
    std::optional<QString> error_;
};

} // namespace velmo::app
