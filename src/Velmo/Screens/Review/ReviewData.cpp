/*
 * Caches one session's rows and hands them out by reference. Each accessor passes through
 * refresh(), which compares the stored revision with the model's and rereads segments and messages
 * only when they differ. Turns are derived later, on first request. A later accessor call may
 * replace the contents behind a reference returned earlier.
 */
#include "Screens/Review/ReviewData.h"

#include "Model/AppModel.h"

#include <Storage/Database.h>
#include <Transcript/TranscriptAssembler.h>
#include <algorithm>

namespace velmo::app {

ReviewData::ReviewData(const AppModel& model, QString sessionID)
    : model_(model), sessionID_(std::move(sessionID)) {}

void ReviewData::refresh() {
    // revision_ starts empty, and an empty optional equals no number, so the first call reads even
    // at revision 0.
    if (revision_ == model_.dataRevision())
        return;
    // Recorded before the reads, so a failed read is not tried again until the revision moves.
    revision_ = model_.dataRevision();
    auto& database = *model_.database();
    auto segments = database.segments(sessionID_);
    segments_ = segments ? QList<core::TranscriptSegment>(segments->begin(), segments->end())
                         : QList<core::TranscriptSegment>{};
    // The turns were built from the old segments; dropping them makes turns() assemble them again.
    turns_.reset();
    messages_.clear();
    // An answer cut short (interrupted, cut off, failed midway) is kept with its text and shown with
    // why; notes count only when complete.
    if (auto messages = database.messages(sessionID_))
        std::copy_if(messages->begin(), messages->end(), std::back_inserter(messages_),
                     [](const core::AIMessage& message) {
                         // For example, a failed answer with some text is kept, while a failed
                         // answer without text and a failed summary are both dropped.
                         return message.status == core::AIMessageStatus::complete ||
                                (message.status == core::AIMessageStatus::failed &&
                                 message.kind != core::AIMessageKind::summary && !message.content.isEmpty());
                     });
}

const QList<core::TranscriptSegment>& ReviewData::segments() {
    refresh();
    return segments_;
}

const QList<core::TranscriptTurn>& ReviewData::turns() {
    refresh();
    if (!turns_)
        turns_ = core::TranscriptAssembler(sessionID_, {}, segments_).turns(false);
    return *turns_;
}

const QList<core::AIMessage>& ReviewData::messages() {
    refresh();
    return messages_;
}

std::optional<core::AIMessage> ReviewData::summary() {
    const auto& all = messages();
    // The list runs from oldest to newest, so the first summary met from the back is the newest
    // one.
    const auto last = std::find_if(all.rbegin(), all.rend(), [](const core::AIMessage& message) {
        return message.kind == core::AIMessageKind::summary;
    });
    return last == all.rend() ? std::nullopt : std::optional(*last);
}

} // namespace velmo::app
