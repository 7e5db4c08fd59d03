#pragma once

#include "Screens/Editor/EditorSheet.h"

class QLineEdit;
class QPushButton;

namespace velmo::app {

class ProminentButton;
class TextLabel;

// The Save background for reuse sheet: the name the draft's background is kept under. Save asks
// for it to be stored; the sheet stays open until the store has succeeded, showing why it did not.
class NameSheet final : public EditorSheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 380;

    explicit NameSheet(QWidget* editor);

    // Opens the sheet with the proposed name and no error.
    void present(const QString& proposedName);
    QString name() const;
    // Why the background could not be stored; the sheet stays open.
    void showError(const QString& error);

    QLineEdit* nameField() const { return name_; }
    ProminentButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    TextLabel* errorLine() const { return error_; }

signals:
    void saveRequested(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void submit();
    void refresh();

    QLineEdit* name_;
    TextLabel* error_;
    QPushButton* cancel_;
    ProminentButton* save_;
};

} // namespace velmo::app
