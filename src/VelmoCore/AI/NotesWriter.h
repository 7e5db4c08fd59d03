#pragma once

#include "AI/AnswerEngine.h"
#include "AI/PromptBuilder.h"
#include "Models/AIMessage.h"
#include "Models/Session.h"
#include "Runtime/Clock.h"
#include "Runtime/Expected.h"
#include "Runtime/Timer.h"
#include "Storage/Database.h"
#include "Storage/SQLiteError.h"
#include "Transcript/TranscriptTurn.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

// Writes one session's notes (or practice feedback) from its transcript with one engine: checks
// the engine, streams the answer and stores it in place of the session's earlier notes. Main
// thread only; destroying the writer drops a writing under way and its report.
class NotesWriter {
public:
    struct Outcome {
        bool written = false;
        // What went wrong; none when the engine ended the answer without saying why.
        std::optional<QString> error;
    };

    NotesWriter(std::shared_ptr<Database> database, std::shared_ptr<AnswerEngine> engine, const Clock& clock);

    // Once only; `done` runs once, never inside this call.
    void write(const Session& session, const QList<TranscriptTurn>& turns, PromptBuilder::Mode mode,
               std::function<void(Outcome)> done);

    // Stores `message` and deletes the session's other summaries, in one transaction: a failure
    // keeps the old notes.
    static Expected<void, SQLiteError> replaceNotes(Database& database, const AIMessage& message);

private:
    void finish(Outcome outcome);

    std::shared_ptr<Database> database_;
    std::shared_ptr<AnswerEngine> engine_;
    const Clock& clock_;
    Timer check_;
    AnswerStream answer_;
    std::function<void(Outcome)> done_;
};

} // namespace velmo::core
