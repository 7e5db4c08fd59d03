#pragma once

#include "Model/SaveLocationChooser.h"

namespace velmo::app {

// The desktop's save dialog, proposing the name in the user's documents folder; folders can be
// created in it.
class FileDialogSaveLocationChooser final : public SaveLocationChooser {
public:
    std::optional<QString> choose(const QString& suggestedName) override;
};

} // namespace velmo::app
