/*
 * Configures a warning box whose two buttons report through one handler. Showing it is left to the
 * caller, who listens for confirmed().
 */
#include "Components/DeleteConfirmation.h"

#include <QPushButton>

namespace velmo::app {

DeleteConfirmation::DeleteConfirmation(const QString& name, const QString& message,
                                       const QString& deleteTitle, QWidget* parent)
    : QMessageBox(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    // Markup in a name is shown literally instead of being rendered.
    setTextFormat(Qt::PlainText);
    setText(title(name));
    setWindowTitle(title(name));
    if (!message.isEmpty())
        setInformativeText(message);
    delete_ = addButton(deleteTitle, QMessageBox::DestructiveRole);
    cancel_ = addButton(QMessageBox::Cancel);
    // Return and Escape both lead to Cancel.
    setDefaultButton(qobject_cast<QPushButton*>(cancel_));
    setEscapeButton(cancel_);
    // The signal comes for either button, so the handler has to tell them apart; cancelling emits
    // nothing further.
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == delete_)
            emit confirmed();
    });
}

QString DeleteConfirmation::title(const QString& name) {
    return QStringLiteral("Delete \"") + name + QStringLiteral("\"?");
}

} // namespace velmo::app
