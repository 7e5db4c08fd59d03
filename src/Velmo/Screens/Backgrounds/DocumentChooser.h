#pragma once

#include <QString>
#include <optional>

namespace velmo::app {

// Asks the user for one document to import.
class DocumentChooser {
public:
    virtual ~DocumentChooser() = default;
    // The chosen file's path, or none when the user cancelled.
    virtual std::optional<QString> choose() = 0;
};

} // namespace velmo::app
