#pragma once

#include "Live/AudioSourceState.h"
#include "Live/AutoAnswerStatus.h"
#include "Live/CapturedScreen.h"
#include "Models/AIMessage.h"
#include "Models/Session.h"
#include "Practice/PracticeProgress.h"
#include "Practice/PracticeState.h"
#include "Transcript/TranscriptTurn.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace velmo::core {

// The published state of a live session: everything the overlay and the application show of it.
// Each setter stores the value and, when it differs from the one held, emits the property's
// change signal with the new value (after it is held). The session owns this object and is the
// only writer; others read it through LiveSession::state(). Main thread only.
//
// The two lists also tell each change on its own, for views that redraw only what changed: an
// element appended, changed or removed at an index, or the whole list reset. Each of these is
// emitted once per change, after the whole change is held and before the list's change signal.
// A view that applies them in the order they come (appends in rising, removals in falling order
// of index) holds the list.
class LiveState final : public QObject {
    Q_OBJECT

public:
    explicit LiveState(Session session, QObject* parent = nullptr);
    const Session& session() const { return session_; }
    const QList<TranscriptTurn>& turns() const { return turns_; }
    const QList<AIMessage>& messages() const { return messages_; }
    qsizetype currentIndex() const { return currentIndex_; }
    bool hasUnseenAnswer() const { return hasUnseenAnswer_; }
    const AudioSourceState& microphone() const { return microphone_; }
    const AudioSourceState& systemAudio() const { return systemAudio_; }
    float microphoneLevel() const { return microphoneLevel_; }
    float systemAudioLevel() const { return systemAudioLevel_; }
    double elapsed() const { return elapsed_; }
    bool isGenerating() const { return isGenerating_; }
    AutoAnswerStatus autoAnswer() const { return autoAnswer_; }
    std::optional<double> modelDownloadProgress() const { return modelDownloadProgress_; }
    bool hasEnded() const { return hasEnded_; }
    std::optional<PracticeState> practice() const { return practice_; }
    const PracticeProgress& practiceProgress() const { return practiceProgress_; }
    const std::optional<QString>& practiceProblem() const { return practiceProblem_; }
    bool isSharingScreenWithInterviewer() const { return isSharingScreenWithInterviewer_; }
    qint64 refinedSegments() const { return refinedSegments_; }
    const std::optional<QString>& notice() const { return notice_; }
    bool isChatOpen() const { return isChatOpen_; }
    const QString& chatDraft() const { return chatDraft_; }
    const QList<CapturedScreen>& attachedScreens() const { return attachedScreens_; }
    bool isCapturingScreen() const { return isCapturingScreen_; }
    bool isHidden() const { return isHidden_; }
    bool isPickingPosition() const { return isPickingPosition_; }
    qint64 scrollTick() const { return scrollTick_; }

    void setSession(const Session& value);
    // The whole list: turnsReset.
    void setTurns(const QList<TranscriptTurn>& value);
    // The turns from `index` (at most the number held) on become `tail`: each turn that differs
    // is a change, each one beyond the old end an append, each old one beyond the new end a
    // removal.
    void replaceTurnsFrom(qsizetype index, const QList<TranscriptTurn>& tail);
    // The whole list: messagesReset.
    void setMessages(const QList<AIMessage>& value);
    void appendMessage(const AIMessage& message);
    // Setters of one message by its index in messages().
    void replaceMessage(qsizetype index, const AIMessage& message);
    void appendMessageContent(qsizetype index, const QString& tail);
    void removeMessage(qsizetype index);
    void setCurrentIndex(qsizetype value);
    void setHasUnseenAnswer(bool value);
    void setMicrophone(const AudioSourceState& value);
    void setSystemAudio(const AudioSourceState& value);
    void setMicrophoneLevel(float value);
    void setSystemAudioLevel(float value);
    void setElapsed(double value);
    void setIsGenerating(bool value);
    void setAutoAnswer(AutoAnswerStatus value);
    void setModelDownloadProgress(std::optional<double> value);
    void setHasEnded(bool value);
    void setPractice(std::optional<PracticeState> value);
    void setPracticeProgress(const PracticeProgress& value);
    void setPracticeProblem(const std::optional<QString>& value);
    void setIsSharingScreenWithInterviewer(bool value);
    void setRefinedSegments(qint64 value);
    void setNotice(const std::optional<QString>& value);
    void setIsChatOpen(bool value);
    void setChatDraft(const QString& value);
    void setAttachedScreens(const QList<CapturedScreen>& value);
    void setIsCapturingScreen(bool value);
    void setIsHidden(bool value);
    void setIsPickingPosition(bool value);
    void setScrollTick(qint64 value);

signals:
    void sessionChanged(const Session& value);
    void turnsChanged(const QList<TranscriptTurn>& value);
    void turnAppended(qsizetype index);
    void turnChanged(qsizetype index);
    void turnRemoved(qsizetype index);
    void turnsReset();
    void messagesChanged(const QList<AIMessage>& value);
    void messageAppended(qsizetype index);
    // Any of its fields, the content among them.
    void messageChanged(qsizetype index);
    // The content alone grew at its end by `appended`, as an answer streams in.
    void messageContentChanged(qsizetype index, const QString& appended);
    void messageRemoved(qsizetype index);
    void messagesReset();
    void currentIndexChanged(qsizetype value);
    void hasUnseenAnswerChanged(bool value);
    void microphoneChanged(const AudioSourceState& value);
    void systemAudioChanged(const AudioSourceState& value);
    void microphoneLevelChanged(float value);
    void systemAudioLevelChanged(float value);
    void elapsedChanged(double value);
    void isGeneratingChanged(bool value);
    void autoAnswerChanged(AutoAnswerStatus value);
    void modelDownloadProgressChanged(std::optional<double> value);
    void hasEndedChanged(bool value);
    void practiceChanged(std::optional<PracticeState> value);
    void practiceProgressChanged(const PracticeProgress& value);
    void practiceProblemChanged(const std::optional<QString>& value);
    void isSharingScreenWithInterviewerChanged(bool value);
    void refinedSegmentsChanged(qint64 value);
    void noticeChanged(const std::optional<QString>& value);
    void isChatOpenChanged(bool value);
    void chatDraftChanged(const QString& value);
    void attachedScreensChanged(const QList<CapturedScreen>& value);
    void isCapturingScreenChanged(bool value);
    void isHiddenChanged(bool value);
    void isPickingPositionChanged(bool value);
    void scrollTickChanged(qint64 value);

private:
    Session session_;
    QList<TranscriptTurn> turns_;
    QList<AIMessage> messages_;
    qsizetype currentIndex_ = 0;
    bool hasUnseenAnswer_ = false;
    AudioSourceState microphone_;
    AudioSourceState systemAudio_;
    float microphoneLevel_ = 0;
    float systemAudioLevel_ = 0;
    double elapsed_ = 0;
    bool isGenerating_ = false;
    AutoAnswerStatus autoAnswer_ = AutoAnswerStatus::off;
    std::optional<double> modelDownloadProgress_;
    bool hasEnded_ = false;
    std::optional<PracticeState> practice_;
    PracticeProgress practiceProgress_;
    std::optional<QString> practiceProblem_;
    bool isSharingScreenWithInterviewer_ = false;
    qint64 refinedSegments_ = 0;
    std::optional<QString> notice_;
    bool isChatOpen_ = false;
    QString chatDraft_;
    QList<CapturedScreen> attachedScreens_;
    bool isCapturingScreen_ = false;
    bool isHidden_ = false;
    bool isPickingPosition_ = false;
    qint64 scrollTick_ = 0;
};

} // namespace velmo::core
