#pragma once

#include <Models/SavedBackground.h>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace velmo::app {

class PlaceholderTextEditor;
class ProminentButton;
class TextLabel;

// The sheet that edits one saved background: its name and its text (kept to the first 20,000
// characters), "Cancel" (Escape) and "Save" (Return), which needs a name and a text with more
// than white space. A save that failed is shown under the text, with the edit kept.
class BackgroundEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;

    explicit BackgroundEditor(const core::SavedBackground& background, QWidget* parent = nullptr);

    // The background as edited so far.
    core::SavedBackground background() const;
    void showError(const QString& text);

    QLineEdit* nameField() const { return name_; }
    PlaceholderTextEditor* textEditor() const { return text_; }
    TextLabel* errorLabel() const { return error_; }
    QPushButton* cancelButton() const { return cancel_; }
    ProminentButton* saveButton() const { return save_; }

signals:
    void saveRequested(const core::SavedBackground& background);
    void cancelled();

private:
    void updateSave();

    core::SavedBackground background_;
    QLineEdit* name_;
    PlaceholderTextEditor* text_;
    TextLabel* error_;
    QPushButton* cancel_;
    ProminentButton* save_;
};

} // namespace velmo::app
