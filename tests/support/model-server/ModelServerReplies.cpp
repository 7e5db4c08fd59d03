/*
 * Sorts a chat request by phrases found in its messages and returns a fixed text for that kind.
 * Both steps work on the same joined message text, and nothing is remembered between calls: the
 * caller supplies the interviewer's turn number. The phrases must match the prompts letter for
 * letter, so a reworded prompt falls through to a later kind or to the plain answer.
 */
#include "model-server/ModelServerReplies.h"

#include <nlohmann/json.hpp>

namespace velmo::test {

namespace {

// Joins the string contents of all messages, whatever their role. The newline after each keeps a
// phrase from matching across two messages. Unreadable JSON or a missing message list gives an
// empty text, which matches no phrase.
QString messagesText(const QByteArray& body) {
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // The contains() test must come before the lookup, because operator[] on a const object
    // requires the key to exist.
    if (!json.is_object() || !json.contains("messages") || !json["messages"].is_array()) {
        return {};
    }
    QString text;
    for (const auto& message : json["messages"]) {
        if (message.is_object() && message.contains("content") && message["content"].is_string()) {
            text += QString::fromStdString(message["content"].get<std::string>()) + u'\n';
        }
    }
    return text;
}

// In the order they are asked: the greeting belongs to turn 0.
const QString interviewerQuestions[] = {
    QStringLiteral(
        "Hi, I'm Maren, an engineering manager on the payments team. Thanks for joining. Could you "
        "briefly introduce yourself?"),
    QStringLiteral("Thanks. Tell me about a time a database migration went wrong, and what you changed "
                   "afterwards."),
    QStringLiteral("How would you keep two ledgers consistent while you move traffic from one to the other?"),
};

} // namespace

// The first match wins, so the order of the tests matters: a text with both the feedback phrase
// and an interviewer phrase counts as feedback.
ModelServerReplies::Kind ModelServerReplies::kind(const QByteArray& body) {
    const QString text = messagesText(body);
    if (text.contains(u"This was a practice run against an AI playing the other side")) {
        return Kind::feedback;
    }
    if (text.contains(u"You are an experienced interviewer") ||
        text.contains(u"You are a prospective customer") ||
        text.contains(u"You are a sharp audience member") ||
        text.contains(u"You are the other participant")) {
        return Kind::interviewer;
    }
    if (text.contains(u"Write clear notes in")) {
        return Kind::notes;
    }
    if (text.contains(u"Answer the user's request directly in")) {
        return Kind::chat;
    }
    return Kind::answer;
}

// Only the interviewer kind looks at body and turn; the other kinds return the same text each
// time.
QString ModelServerReplies::reply(Kind kind, const QByteArray& body, int turn) {
    switch (kind) {
    case Kind::answer:
        return QStringLiteral(
            "A **process** has its own address space and resources, while a **thread** runs inside a process "
            "and shares its memory with the other threads.\n\n"
            "- Processes are isolated: a crash stays in one process.\n"
            "- Threads are cheaper to create and switch, but need locks around shared data.");
    case Kind::chat:
        return QStringLiteral("Ask them: *How do you decide when a service should own its own database?*");
    case Kind::notes:
        return QStringLiteral("## Key points\n\n- The candidate explained processes and threads clearly.\n\n"
                              "## Follow-ups\n\n- Send the take-home exercise.");
    case Kind::feedback:
        return QStringLiteral(
            "## How it went\n\nYou opened with a clear summary of your payments experience and named the "
            "languages you use. When asked about the ledger migration you explained running both ledgers in "
            "parallel and comparing balances nightly, which is a strong, concrete answer.\n\n"
            "## What to improve\n\n- Say what went wrong and what you learnt, not only what worked.\n"
            "- Give one number for the scale of the migration.");
    case Kind::interviewer:
        break;
    }
    const QString text = messagesText(body);
    // Wraps round after the last question: with three entries, turn 2 gives the ledger question
    // and turn 3 the greeting again.
    const QString question = interviewerQuestions[turn % std::size(interviewerQuestions)];
    // Tested before [NEXT], so a prompt with both markers gets the exercise. The turn is used up
    // all the same: an exercise at turn 1 means the migration question is passed over and turn 2
    // asks about the ledgers.
    if (text.contains(u"PROBLEM:")) {
        return QStringLiteral("SAY: Let's do a short exercise; it is on your screen. Talk me through your "
                              "approach first.\nPROBLEM:\n**Merge intervals**\n\nMerge all overlapping "
                              "intervals in a list.\n\n**Example:** [[1,3],[2,6]] gives [[1,6]].");
    }
    // The marker goes in front only when the prompt asks for it; otherwise the bare question is
    // returned.
    if (text.contains(u"start your reply with [NEXT]")) {
        return QStringLiteral("[NEXT] ") + question;
    }
    return question;
}

} // namespace velmo::test
