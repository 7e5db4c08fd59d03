/*
 * Stacks a label, the caller's content and an optional wrapping hint in one column.
 */
#include "Screens/Editor/EditorField.h"

#include "Components/TextLabel.h"

#include <QVBoxLayout>

namespace velmo::app {

EditorField::EditorField(const QString& label, const std::optional<QString>& hint, QWidget* content,
                         QWidget* parent)
    : QWidget(parent), label_(new TextLabel(label, 12.5, QFont::Medium, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(label_);
    // Adding the content to the layout makes it a child of this field, which then deletes it along
    // with itself.
    column->addWidget(content);
    if (hint) {
        auto* below = new TextLabel(*hint, 11, QFont::Normal, this);
        below->setTone(TextLabel::Tone::secondary);
        below->setWordWrap(true);
        column->addWidget(below);
    }
    // Takes spare width, while the height follows the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void EditorField::setLabel(const QString& label) {
    label_->setText(label);
}

} // namespace velmo::app
