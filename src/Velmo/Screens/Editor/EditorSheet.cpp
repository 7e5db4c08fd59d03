/*
 * Sets up the editor sheets' common frame, to which subclasses add rows through column().
 */
#include "Screens/Editor/EditorSheet.h"

#include <QVBoxLayout>

namespace velmo::app {

EditorSheet::EditorSheet(int width, QWidget* editor) : Sheet(editor), column_(new QVBoxLayout(this)) {
    setSizeGripEnabled(false);
    setFixedWidth(width);
    column_->setContentsMargins(22, 22, 22, 22);
    column_->setSpacing(14);
    // Lets the height follow rows being shown or hidden.
    column_->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace velmo::app
