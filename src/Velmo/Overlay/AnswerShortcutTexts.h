#pragma once

#include <QString>

namespace velmo::app {

// The key texts of the global shortcuts the answer panel names on its chips and in its help
// texts ("Ctrl+Alt+←"), given by whoever knows the shortcut table.
struct AnswerShortcutTexts {
    QString previousAnswer;
    QString nextAnswer;
    QString clearAnswers;
};

} // namespace velmo::app
