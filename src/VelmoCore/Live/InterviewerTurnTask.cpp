/*
 * Holds one pending wait of a turn and ends it through cancel(), which both the destructor and
 * move assignment call. Moving a task out empties its voice pointer, so destroying the source does
 * not silence the line.
 */
#include "Live/InterviewerTurnTask.h"

#include "Voice/VoiceOutput.h"

namespace velmo::core {

InterviewerTurnTask::InterviewerTurnTask(Timer wait) : wait_(std::move(wait)) {}

InterviewerTurnTask::InterviewerTurnTask(AnswerStream reply) : reply_(std::move(reply)) {}

InterviewerTurnTask::InterviewerTurnTask(Timer line, std::shared_ptr<VoiceOutput> voice)
    : wait_(std::move(line)), voice_(std::move(voice)) {}

InterviewerTurnTask& InterviewerTurnTask::operator=(InterviewerTurnTask&& other) noexcept {
    if (this != &other) {
        // Ends the old turn first; a plain member-wise move would replace the voice without
        // calling stop() on it.
        cancel();
        wait_ = std::move(other.wait_);
        reply_ = std::move(other.reply_);
        voice_ = std::move(other.voice_);
    }
    return *this;
}

InterviewerTurnTask::~InterviewerTurnTask() {
    cancel();
}

void InterviewerTurnTask::cancel() {
    // A line whose report has run is over; stopping then would cut a later line short.
    const bool speaking = voice_ && wait_.isPending();
    wait_.cancel();
    reply_.cancel();
    if (speaking) {
        voice_->stop();
    }
    // With the voice dropped, a repeated cancel, such as the destructor's, cannot stop it again.
    voice_.reset();
}

} // namespace velmo::core
