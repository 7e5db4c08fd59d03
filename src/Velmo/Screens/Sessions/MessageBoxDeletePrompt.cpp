/*
 * Asks for confirmation in a dialog opened over the caller's window and returns at once; the
 * answer comes later, when the dialog finishes.
 */
#include "Screens/Sessions/MessageBoxDeletePrompt.h"

#include "Components/ConfirmationDialog.h"

namespace velmo::app {

void MessageBoxDeletePrompt::ask(QWidget* over, const QString& name, const QString& message,
                                 const QString& deleteTitle, std::function<void(bool confirmed)> answer) {
    auto* box = new ConfirmationDialog(deleteTitle, ConfirmationDialog::deleteQuestion(name), message,
                                       deleteTitle, over ? over->window() : nullptr);
    // Connected before the dialog opens; any result but Accepted answers false.
    QObject::connect(box, &QDialog::finished, box,
                     [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    box->open();
}

} // namespace velmo::app
