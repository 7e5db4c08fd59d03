#pragma once

#include "AI/AnswerRequest.h"
#include "Models/Session.h"
#include "Transcript/TranscriptTurn.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

namespace velmo::core {

// Turns a prepared session, its transcript turns and what is being asked into one AnswerRequest that
// fits the engine's context, and names the question the answer is shown under. Pure functions,
// called on the main thread.
class PromptBuilder {
public:
    PromptBuilder() = delete;

    // An automatic answer to the other side's unanswered remarks; with `confirm` the model first
    // decides whether anything was asked.
    struct AutoAnswer {
        QString remarks;
        bool confirm = false;
        bool operator==(const AutoAnswer&) const = default;
    };
    // A different answer to the same point.
    struct AnotherAngle {
        std::optional<QString> previousAnswer;
        bool operator==(const AnotherAngle&) const = default;
    };
    // Answer what is on the screen.
    struct Screen {
        QString recognizedText;
        bool imageAttached = false;
        bool operator==(const Screen&) const = default;
    };
    // A chat message; `screenText` is the text read from attached screenshots, empty when none.
    struct Chat {
        QString question;
        QString screenText;
        bool operator==(const Chat&) const = default;
    };
    // Answer the latest point now.
    struct AnswerLatest {
        bool operator==(const AnswerLatest&) const = default;
    };
    // Notes of a whole session.
    struct Summary {
        bool operator==(const Summary&) const = default;
    };
    // Coaching after a practice interview.
    struct PracticeFeedback {
        bool operator==(const PracticeFeedback&) const = default;
    };
    using Mode =
        std::variant<AutoAnswer, AnotherAngle, Screen, Chat, AnswerLatest, Summary, PracticeFeedback>;

    struct Output {
        AnswerRequest request;
        // The heading shown above the answer.
        QString question;
        bool operator==(const Output&) const = default;
    };

    enum class NoQuestionVerdict { undecided, noQuestion, answer };

    static QString noQuestionMarker();
    static const QString& noQuestionInstruction();

    // `turns` in time order, unfinished ones included; the image is passed through untouched.
    static Output build(const Session& session, const QList<TranscriptTurn>& turns, const Mode& mode,
                        int contextTokenLimit, const std::optional<QByteArray>& imageJPEG);

    // Reads the beginning of an automatic answer as it streams in.
    static NoQuestionVerdict noQuestionVerdict(QStringView text);

    // The fixed instruction lines for the session and mode.
    static QString coreInstructions(const Session& session, const Mode& mode);
    // The transcript lines ("Me: …", "Them: …") of the turns with text.
    static QString render(const QList<TranscriptTurn>& turns);
};

} // namespace velmo::core
