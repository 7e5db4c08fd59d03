#include "Screens/Sessions/MessageBoxDeletePrompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmo::app {

void MessageBoxDeletePrompt::ask(QWidget* over, const QString& title, const QString& message,
                                 const QString& deleteTitle, std::function<void(bool confirmed)> answer) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton,
                                over ? over->window() : nullptr);
    box->setInformativeText(message);
    box->setTextFormat(Qt::PlainText);
    QPushButton* destroy = box->addButton(deleteTitle, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, destroy, answer = std::move(answer)] { answer(box->clickedButton() == destroy); });
    box->open();
}

} // namespace velmo::app
