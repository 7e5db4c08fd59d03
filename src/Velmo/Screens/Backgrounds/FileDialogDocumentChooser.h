#pragma once

#include "Screens/Backgrounds/DocumentChooser.h"

#include <QPointer>
#include <QWidget>

namespace velmo::app {

// The desktop's file chooser for the importable documents, over a window.
class FileDialogDocumentChooser final : public DocumentChooser {
public:
    explicit FileDialogDocumentChooser(QWidget* window);
    std::optional<QString> choose() override;

private:
    QPointer<QWidget> window_;
};

} // namespace velmo::app
