#pragma once

#include <QDialog>

class QPushButton;

namespace velmo::app {

class ProminentButton;
class TextLabel;

// The kit's question before something is removed: a short window title without minimise or
// maximise buttons, the question in plain text, an optional detail, "Cancel" (the default, also
// Escape and the close button) and the action filled in the danger colour. It is window-modal,
// opened without a nested event loop, and deletes itself once answered.
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmationDialog(const QString& windowTitle, const QString& text, const QString& informativeText,
                       const QString& actionTitle, QWidget* parent);

    // "Delete", a space, the name in straight double quotes and a question mark.
    static QString deleteQuestion(const QString& name);

    QString text() const;
    QString informativeText() const;
    ProminentButton* destructiveButton() const { return action_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    // The destructive button was chosen.
    void confirmed();

private:
    TextLabel* text_;
    TextLabel* informative_;
    ProminentButton* action_;
    QPushButton* cancel_;
};

} // namespace velmo::app
