#pragma once

#include <Models/AIMessage.h>
#include <Models/TranscriptSegment.h>
#include <QList>
#include <QString>
#include <Transcript/TranscriptTurn.h>
#include <optional>

namespace velmo::app {

class AppModel;

// What the review shows of a session's stored transcript and answers, read from the database once
// per data revision of the model and kept until the revision moves: redraws read no rows. Read
// errors count as nothing stored.
class ReviewData {
public:
    ReviewData(const AppModel& model, QString sessionID);

    // By start time.
    const QList<core::TranscriptSegment>& segments();
    // The stored segments merged into turns, as the assembler's defaults merge them.
    const QList<core::TranscriptTurn>& turns();
    // The complete answers and notes, and the answers cut short that kept text, by creation time.
    const QList<core::AIMessage>& messages();
    // The newest complete summary: notes or practice feedback.
    std::optional<core::AIMessage> summary();

private:
    void refresh();

    const AppModel& model_;
    QString sessionID_;
    std::optional<quint64> revision_;
    QList<core::TranscriptSegment> segments_;
    std::optional<QList<core::TranscriptTurn>> turns_;
    QList<core::AIMessage> messages_;
};

} // namespace velmo::app
