#include "Screens/Editor/EditorSheet.h"

#include <QVBoxLayout>

namespace velmo::app {

EditorSheet::EditorSheet(int width, QWidget* editor) : QDialog(editor), column_(new QVBoxLayout(this)) {
    // A window of its own, yet drawn in the palette of the window it belongs to.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    setSizeGripEnabled(false);
    setFixedWidth(width);
    column_->setContentsMargins(22, 22, 22, 22);
    column_->setSpacing(14);
    column_->setSizeConstraint(QLayout::SetFixedSize);
}

void EditorSheet::present() {
    if (parentWidget())
        setPalette(parentWidget()->palette());
    open();
}

} // namespace velmo::app
