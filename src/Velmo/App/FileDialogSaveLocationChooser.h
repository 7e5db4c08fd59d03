#pragma once

#include "Model/SaveLocationChooser.h"

namespace velmo::app {

// The desktop's save dialog, proposing the name in the user's documents folder (or the home
// folder) and offering the file type of the name's extension; folders can be created in it.
class FileDialogSaveLocationChooser final : public SaveLocationChooser {
public:
    std::optional<QString> choose(const QString& suggestedName) override;
    // "Markdown (*.md)" for a name ending in ".md"; nothing for an extension of no export format.
    static QString nameFilter(const QString& suggestedName);
};

} // namespace velmo::app
