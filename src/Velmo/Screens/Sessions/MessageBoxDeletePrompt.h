#pragma once

#include "Screens/Sessions/DeletePrompt.h"

namespace velmo::app {

// The question as a window-modal message box with the destructive button and "Cancel"; closing
// the box any other way cancels.
class MessageBoxDeletePrompt final : public DeletePrompt {
public:
    void ask(QWidget* over, const QString& title, const QString& message, const QString& deleteTitle,
             std::function<void(bool confirmed)> answer) override;
};

} // namespace velmo::app
