#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velmo::app {

// Asks the user for one document to import. The answer comes later, on the main thread, with the
// chosen file or none when the user cancelled; the call itself never waits.
class DocumentChooser {
public:
    virtual ~DocumentChooser() = default;

    virtual void choose(QWidget* window, std::function<void(std::optional<QString>)> done) = 0;
};

} // namespace velmo::app
