#pragma once

#include <QMessageBox>

namespace velmo::app {

// The question asked before anything is deleted: "Delete "name"?", an optional message, a
// destructive button and "Cancel". It is window-modal and opened without a nested event loop;
// it deletes itself once answered.
class DeleteConfirmation : public QMessageBox {
    Q_OBJECT

public:
    DeleteConfirmation(const QString& name, const QString& message, const QString& deleteTitle,
                       QWidget* parent);

    // "Delete", a space, the name in straight double quotes and a question mark.
    static QString title(const QString& name);

    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* cancelButton() const { return cancel_; }

signals:
    // The destructive button was chosen.
    void confirmed();

private:
    QAbstractButton* delete_;
    QAbstractButton* cancel_;
};

} // namespace velmo::app
