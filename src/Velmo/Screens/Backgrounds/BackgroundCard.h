#pragma once

#include <Models/SavedBackground.h>
#include <QWidget>

class QPushButton;

namespace velmo::app {

class LineLimitedLabel;
class TextLabel;

// One saved background in the list: its name, the start of its text on two lines, its length and
// date, and "Edit" and "Delete".
class BackgroundCard : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundCard(const core::SavedBackground& background, QWidget* parent = nullptr);

    const core::SavedBackground& background() const { return background_; }
    TextLabel* nameLabel() const { return name_; }
    LineLimitedLabel* textLabel() const { return text_; }
    TextLabel* captionLabel() const { return caption_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }

signals:
    void editRequested(const core::SavedBackground& background);
    void deleteRequested(const core::SavedBackground& background);

private:
    core::SavedBackground background_;
    TextLabel* name_;
    LineLimitedLabel* text_;
    TextLabel* caption_;
    QPushButton* edit_;
    QPushButton* delete_;
};

} // namespace velmo::app
