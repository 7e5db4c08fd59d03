#pragma once

#include "Screens/Sessions/DeletePrompt.h"

namespace velmo::app {

// The kit's delete confirmation; closing it any other way than by its destructive button cancels.
class MessageBoxDeletePrompt final : public DeletePrompt {
public:
    void ask(QWidget* over, const QString& name, const QString& message, const QString& deleteTitle,
             std::function<void(bool confirmed)> answer) override;
};

} // namespace velmo::app
