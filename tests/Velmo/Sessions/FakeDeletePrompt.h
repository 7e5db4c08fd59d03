/*
 * Stands in for the delete confirmation in tests: ask() stores the question with its callback, and
 * answer() later plays the user's choice. Only the latest question is kept.
 */
#pragma once

#include "Components/ConfirmationDialog.h"
#include "Screens/Sessions/DeletePrompt.h"

#include <QString>
#include <optional>

namespace velmo::test {

// Keeps the question asked until the test answers it.
class FakeDeletePrompt final : public app::DeletePrompt {
public:
    struct Question {
        QString title;
        QString message;
        QString deleteTitle;
        std::function<void(bool)> answer;
    };

    void ask(QWidget*, const QString& name, const QString& message, const QString& deleteTitle,
             std::function<void(bool confirmed)> answer) override {
        asked =
            Question{app::ConfirmationDialog::deleteQuestion(name), message, deleteTitle, std::move(answer)};
    }

    // Needs a pending question. It is cleared before the callback runs, so the callback can ask
    // again without its new question being wiped.
    void answer(bool confirmed) {
        auto question = std::move(asked);
        asked.reset();
        question->answer(confirmed);
    }

    std::optional<Question> asked;
};

} // namespace velmo::test
