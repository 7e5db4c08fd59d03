#include "Screens/Sessions/MessageBoxDeletePrompt.h"

#include "Components/DeleteConfirmation.h"

namespace velmo::app {

void MessageBoxDeletePrompt::ask(QWidget* over, const QString& name, const QString& message,
                                 const QString& deleteTitle, std::function<void(bool confirmed)> answer) {
    auto* box = new DeleteConfirmation(name, message, deleteTitle, over ? over->window() : nullptr);
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)] {
        answer(box->clickedButton() == box->deleteButton());
    });
    box->open();
}

} // namespace velmo::app
