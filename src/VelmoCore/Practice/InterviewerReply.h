#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// What the interviewer model's reply says: the line to speak, the coding problem it set, and
// whether it chose a follow-up.
struct InterviewerReply {
    // What the interviewer says aloud, cleaned for speech.
    QString spoken;
    // The coding problem in Markdown, when the reply carried one.
    std::optional<QString> problem;
    // True for a follow-up, false for moving on; absent when the reply carried no choice.
    std::optional<bool> choseFollowUp;

    // Reads one complete reply. `expectsProblem` is true for the reply to presenting a problem.
    // Never fails: a reply without the expected markers still gives a spoken line.
    static InterviewerReply parse(const QString& text, bool expectsProblem);

    bool operator==(const InterviewerReply&) const = default;
};

} // namespace velmo::core
