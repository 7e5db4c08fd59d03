/*
 * Builds a prompt from the transcript, asks the engine whether it is ready, collects the whole
 * answer and swaps it in for the session's earlier summaries. Each step starts in the callback of
 * the one before, and every path ends in finish(), which makes the report. The handles of the
 * check and the answer are members, so they last as long as the writer.
 */
#include "AI/NotesWriter.h"

#include "AI/AnswerEngineError.h"

#include <QUuid>

namespace velmo::core {

NotesWriter::NotesWriter(std::shared_ptr<Database> database, std::shared_ptr<AnswerEngine> engine,
                         const Clock& clock)
    : database_(std::move(database)), engine_(std::move(engine)), clock_(clock) {}

void NotesWriter::write(const Session& session, const QList<TranscriptTurn>& turns, PromptBuilder::Mode mode,
                        std::function<void(Outcome)> done) {
    done_ = std::move(done);
    const auto output =
        PromptBuilder::build(session, turns, mode, engine_->contextTokenLimit(), std::nullopt);
    // The callback takes copies of the id and the built prompt, because the session is only a
    // reference and may be gone when the check reports.
    check_ = engine_->availability([this, id = session.id, output](EngineAvailability availability) {
        if (!availability.isReady()) {
            finish({false, AnswerEngineError::unavailable(availability.reason()).description()});
            return;
        }
        answer_ =
            engine_->answer(output.request, [this, id, question = output.question, name = engine_->name()](
                                                Expected<QString, AnswerStream::End> answer) {
                if (!answer) {
                    const auto& error = answer.error().error;
                    finish({false, error ? std::optional(error->description()) : std::nullopt});
                    return;
                }
                const AIMessage message{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                        id,
                                        AIMessageKind::summary,
                                        question,
                                        answer.value(),
                                        AIMessageStatus::complete,
                                        name,
                                        std::nullopt,
                                        clock_.now()};
                if (const auto stored = replaceNotes(*database_, message); !stored)
                    finish({false, stored.error().description()});
                else
                    finish({true, std::nullopt});
            });
    });
}

void NotesWriter::finish(Outcome outcome) {
    // done_ is emptied before the call, so a second finish() reports nothing.
    if (auto done = std::exchange(done_, {}))
        done(std::move(outcome));
}

Expected<void, SQLiteError> NotesWriter::replaceNotes(Database& database, const AIMessage& message) {
    return database.connection().transaction([&]() -> Expected<void, SQLiteError> {
        // The earlier messages are listed before the new one is saved; if the listing fails,
        // nothing has been written yet.
        const auto old = database.messages(message.sessionID);
        if (!old)
            return Unexpected{old.error()};
        if (auto saved = database.saveMessage(message); !saved)
            return saved;
        for (const auto& earlier : *old) {
            // Messages of other kinds stay, and so does the one just saved. With summaries A and B
            // and another kind of message C stored, saving B again deletes only A.
            if (earlier.kind != AIMessageKind::summary || earlier.id == message.id)
                continue;
            if (auto deleted = database.deleteMessage(earlier.id); !deleted)
                return deleted;
        }
        return {};
    });
}

} // namespace velmo::core
