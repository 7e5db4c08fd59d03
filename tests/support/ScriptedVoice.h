#pragma once

#include "Voice/VoiceOutput.h"
#include "support/PendingReport.h"

#include <QStringList>
#include <deque>

namespace velmo::core {
class Scheduler;
}

namespace velmo::test {

// A voice whose lines last until the test finishes them; `stop` ends the line being spoken, as a
// real voice does, and is counted.
class ScriptedVoice final : public core::VoiceOutput {
public:
    explicit ScriptedVoice(core::Scheduler& mainThread) : mainThread_(mainThread) {}

    core::Timer speak(const QString& line, std::function<void()> done) override;
    void stop() override;

    // Every line asked for, oldest first.
    const QStringList& lines() const { return lines_; }
    bool isSpeaking() const;
    int stops() const { return stops_; }
    // Ends the line being spoken; its report runs on the next turn of the scheduler.
    void finishLine();

private:
    core::Scheduler& mainThread_;
    QStringList lines_;
    std::deque<PendingReport<>> speaking_;
    int stops_ = 0;
};

} // namespace velmo::test
