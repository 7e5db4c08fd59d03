#pragma once

#include <QString>
#include <optional>

namespace velmo::app {

// Asks the user where to save a file.
class SaveLocationChooser {
public:
    virtual ~SaveLocationChooser() = default;
    // The chosen path, or none when the user cancelled. Runs modally.
    virtual std::optional<QString> choose(const QString& suggestedName) = 0;
};

} // namespace velmo::app
