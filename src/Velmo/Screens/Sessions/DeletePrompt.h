#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace velmo::app {

// Asks, over a window and without blocking, whether the thing called `name` is to be deleted.
// `answer` runs once, with true only when the destructive button was chosen.
class DeletePrompt {
public:
    virtual ~DeletePrompt() = default;

    virtual void ask(QWidget* over, const QString& name, const QString& message, const QString& deleteTitle,
                     std::function<void(bool confirmed)> answer) = 0;
};

} // namespace velmo::app
