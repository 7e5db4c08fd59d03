#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::test {

// What the test model server answers to one chat-completions request, chosen by the kind of
// request its system and user messages show: a live answer, a chat reply, notes, practice
// feedback, or the practice interviewer's next line in the interviewer's reply format.
class ModelServerReplies {
public:
    enum class Kind { answer, chat, notes, feedback, interviewer };

    // From the request's JSON body; an unreadable body counts as an answer request.
    static Kind kind(const QByteArray& body);
    // The reply to the `turn`-th interviewer request (from 0), so each question differs.
    static QString reply(Kind kind, const QByteArray& body, int turn);
};

} // namespace velmo::test
