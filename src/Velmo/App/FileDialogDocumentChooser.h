#pragma once

#include "Model/DocumentChooser.h"

namespace velmo::app {

// The desktop's open dialog over the given window, modal to it alone, for one existing file of the
// importer's document types.
class FileDialogDocumentChooser final : public DocumentChooser {
public:
    void choose(QWidget* window, std::function<void(std::optional<QString>)> done) override;
};

} // namespace velmo::app
