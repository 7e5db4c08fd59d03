/*
 * Changes the held values and tells Qt listeners about it. A plain setter compares, stores and
 * then emits, in that order: a directly connected listener runs inside the emit and may read the
 * object through its getters, so the new value has to be in place. Setting an equal value ends at
 * the comparison and is silent. The turn and message lists add signals for single elements, which
 * come before the signal for the whole list.
 */
#include "Live/LiveState.h"

namespace velmo::core {

// Emits nothing for the initial session, so a view reads the starting values through the getters
// and follows the signals from there.
LiveState::LiveState(Session session, QObject* parent) : QObject(parent), session_(std::move(session)) {}

void LiveState::setSession(const Session& value) {
    if (session_ == value) {
        return;
    }
    session_ = value;
    // The signal passes a reference to the member itself. A directly connected listener that sets
    // the session again therefore changes what the listeners after it receive.
    emit sessionChanged(session_);
}

void LiveState::setTurns(const QList<TranscriptTurn>& value) {
    // Clearing a transcript that is already empty ends here, without a reset.
    if (turns_ == value) {
        return;
    }
    turns_ = value;
    emit turnsReset();
    emit turnsChanged(turns_);
}

// Edits the list first and emits afterwards, so no listener sees it half changed. Take turns A B C
// D, index 1 and the tail B X: B is equal and passes, C becomes X and index 2 is noted, and D is
// cut off. Listeners then get turnChanged(2), turnRemoved(3) and turnsChanged. An index equal to
// the size only appends.
void LiveState::replaceTurnsFrom(qsizetype index, const QList<TranscriptTurn>& tail) {
    Q_ASSERT(index >= 0 && index <= turns_.size());
    const qsizetype oldCount = turns_.size();
    QList<qsizetype> changed;
    qsizetype position = index;
    for (const auto& turn : tail) {
        // Turns past the old end are not noted in `changed`; the loop from oldCount below
        // announces them.
        if (position >= oldCount) {
            turns_.append(turn);
        } else if (turns_.at(position) != turn) {
            turns_[position] = turn;
            changed.append(position);
        }
        ++position;
    }
    const qsizetype newCount = turns_.size();
    // What still lies behind the tail is old. An empty tail at index 2 thus leaves just the first
    // two turns.
    if (newCount > position) {
        turns_.resize(position);
    }
    // One call cannot both append and remove, so an equal size means that it did neither.
    if (changed.isEmpty() && turns_.size() == oldCount) {
        return;
    }
    for (const qsizetype at : changed) {
        emit turnChanged(at);
    }
    // Growing from 3 to 5 turns announces 3 and 4; shrinking from 5 to 3 announces 4 and then 3.
    // These loops read the size as they go, so a listener must not change the turns from within
    // the signals.
    for (qsizetype at = oldCount; at < turns_.size(); ++at) {
        emit turnAppended(at);
    }
    for (qsizetype at = oldCount - 1; at >= turns_.size(); --at) {
        emit turnRemoved(at);
    }
    emit turnsChanged(turns_);
}

void LiveState::setMessages(const QList<AIMessage>& value) {
    if (messages_ == value) {
        return;
    }
    messages_ = value;
    emit messagesReset();
    emit messagesChanged(messages_);
}

// Needs no comparison, as adding is a change even when the message equals the one before it. The
// first message is announced at index 0.
void LiveState::appendMessage(const AIMessage& message) {
    messages_.append(message);
    emit messageAppended(messages_.size() - 1);
    emit messagesChanged(messages_);
}

void LiveState::replaceMessage(qsizetype index, const AIMessage& message) {
    Q_ASSERT(index >= 0 && index < messages_.size());
    if (messages_.at(index) == message) {
        return;
    }
    messages_[index] = message;
    emit messageChanged(index);
    emit messagesChanged(messages_);
}

// Sends only the new piece, so a view can add it to what it shows without laying out the whole
// message again: "Hel" with the tail "lo" is held as "Hello", and the signal carries "lo".
// messageChanged is not emitted for this.
void LiveState::appendMessageContent(qsizetype index, const QString& tail) {
    Q_ASSERT(index >= 0 && index < messages_.size());
    if (tail.isEmpty()) {
        return;
    }
    messages_[index].content += tail;
    emit messageContentChanged(index, tail);
    emit messagesChanged(messages_);
}

// The index sent is the place the message had. Later messages have already moved down by one when
// listeners hear of it: after removing 1 of three, the former 2 is at 1. currentIndex_ is not
// adjusted here.
void LiveState::removeMessage(qsizetype index) {
    Q_ASSERT(index >= 0 && index < messages_.size());
    messages_.removeAt(index);
    emit messageRemoved(index);
    emit messagesChanged(messages_);
}

// The value is not checked against messages_, so the caller keeps it in range.
void LiveState::setCurrentIndex(qsizetype value) {
    if (currentIndex_ == value) {
        return;
    }
    currentIndex_ = value;
    emit currentIndexChanged(currentIndex_);
}

void LiveState::setHasUnseenAnswer(bool value) {
    if (hasUnseenAnswer_ == value) {
        return;
    }
    hasUnseenAnswer_ = value;
    emit hasUnseenAnswerChanged(hasUnseenAnswer_);
}

void LiveState::setMicrophone(const AudioSourceState& value) {
    if (microphone_ == value) {
        return;
    }
    microphone_ = value;
    emit microphoneChanged(microphone_);
}

void LiveState::setSystemAudio(const AudioSourceState& value) {
    if (systemAudio_ == value) {
        return;
    }
    systemAudio_ = value;
    emit systemAudioChanged(systemAudio_);
}

void LiveState::setMicrophoneLevel(float value) {
    // The comparison is exact, so even a tiny difference is told, while an input that stays at 0
    // emits nothing.
    if (microphoneLevel_ == value) {
        return;
    }
    microphoneLevel_ = value;
    emit microphoneLevelChanged(microphoneLevel_);
}

void LiveState::setSystemAudioLevel(float value) {
    if (systemAudioLevel_ == value) {
        return;
    }
    systemAudioLevel_ = value;
    emit systemAudioLevelChanged(systemAudioLevel_);
}

void LiveState::setElapsed(double value) {
    if (elapsed_ == value) {
        return;
    }
    elapsed_ = value;
    emit elapsedChanged(elapsed_);
}

void LiveState::setIsGenerating(bool value) {
    if (isGenerating_ == value) {
        return;
    }
    isGenerating_ = value;
    emit isGeneratingChanged(isGenerating_);
}

void LiveState::setAutoAnswer(AutoAnswerStatus value) {
    if (autoAnswer_ == value) {
        return;
    }
    autoAnswer_ = value;
    emit autoAnswerChanged(autoAnswer_);
}

void LiveState::setModelDownloadProgress(std::optional<double> value) {
    // No value and 0 are different here: going from nullopt to 0.0 emits, and so does going back.
    if (modelDownloadProgress_ == value) {
        return;
    }
    modelDownloadProgress_ = value;
    emit modelDownloadProgressChanged(modelDownloadProgress_);
}

void LiveState::setHasEnded(bool value) {
    // LiveSession::startSource() reads this flag and opens no source while it is set.
    if (hasEnded_ == value) {
        return;
    }
    hasEnded_ = value;
    emit hasEndedChanged(hasEnded_);
}

void LiveState::setPractice(std::optional<PracticeState> value) {
    if (practice_ == value) {
        return;
    }
    practice_ = value;
    emit practiceChanged(practice_);
}

void LiveState::setPracticeProgress(const PracticeProgress& value) {
    if (practiceProgress_ == value) {
        return;
    }
    practiceProgress_ = value;
    emit practiceProgressChanged(practiceProgress_);
}

void LiveState::setPracticeProblem(const std::optional<QString>& value) {
    if (practiceProblem_ == value) {
        return;
    }
    practiceProblem_ = value;
    emit practiceProblemChanged(practiceProblem_);
}

void LiveState::setIsSharingScreenWithInterviewer(bool value) {
    if (isSharingScreenWithInterviewer_ == value) {
        return;
    }
    isSharingScreenWithInterviewer_ = value;
    emit isSharingScreenWithInterviewerChanged(isSharingScreenWithInterviewer_);
}

void LiveState::setRefinedSegments(qint64 value) {
    if (refinedSegments_ == value) {
        return;
    }
    refinedSegments_ = value;
    emit refinedSegmentsChanged(refinedSegments_);
}

void LiveState::setNotice(const std::optional<QString>& value) {
    // The same text set twice is told once; to be told again it has to be cleared in between.
    if (notice_ == value) {
        return;
    }
    notice_ = value;
    emit noticeChanged(notice_);
}

void LiveState::setIsChatOpen(bool value) {
    if (isChatOpen_ == value) {
        return;
    }
    isChatOpen_ = value;
    emit isChatOpenChanged(isChatOpen_);
}

void LiveState::setChatDraft(const QString& value) {
    // This lets a text field write its own text back on each change without starting a loop.
    if (chatDraft_ == value) {
        return;
    }
    chatDraft_ = value;
    emit chatDraftChanged(chatDraft_);
}

void LiveState::setAttachedScreens(const QList<CapturedScreen>& value) {
    if (attachedScreens_ == value) {
        return;
    }
    attachedScreens_ = value;
    emit attachedScreensChanged(attachedScreens_);
}

void LiveState::setIsCapturingScreen(bool value) {
    if (isCapturingScreen_ == value) {
        return;
    }
    isCapturingScreen_ = value;
    emit isCapturingScreenChanged(isCapturingScreen_);
}

void LiveState::setIsHidden(bool value) {
    if (isHidden_ == value) {
        return;
    }
    isHidden_ = value;
    emit isHiddenChanged(isHidden_);
}

void LiveState::setIsPickingPosition(bool value) {
    if (isPickingPosition_ == value) {
        return;
    }
    isPickingPosition_ = value;
    emit isPickingPositionChanged(isPickingPosition_);
}

void LiveState::setScrollTick(qint64 value) {
    // A caller that wants a signal each time has to pass a different number each time, for
    // instance the held one plus one.
    if (scrollTick_ == value) {
        return;
    }
    scrollTick_ = value;
    emit scrollTickChanged(scrollTick_);
}

} // namespace velmo::core
