#pragma once

#include <Models/Session.h>
#include <QWidget>

class QPushButton;

namespace velmo::app {

class AppModel;
class EmptyStateView;
class MarkdownView;
class ProgressSpinner;
class ReviewData;
class TextLabel;

// The review's "AI notes": the newest stored notes (or practice feedback) with "Regenerate" and
// "Copy"; while the first notes are written, a progress row; else an empty state that offers to
// write them when a transcript is stored. Built for one state; the page builds it again when the
// stored data or the notes being written change.
class NotesTab : public QWidget {
    Q_OBJECT

public:
    NotesTab(AppModel& model, const core::Session& session, ReviewData& data, QWidget* parent = nullptr);

    // Present in the state that shows them, else null.
    MarkdownView* notesView() const { return notes_; }
    QPushButton* regenerateButton() const { return regenerate_; }
    QPushButton* copyButton() const { return copy_; }
    ProgressSpinner* spinner() const { return spinner_; }
    TextLabel* writtenByLabel() const { return writtenBy_; }
    TextLabel* writingLabel() const { return writing_; }
    EmptyStateView* emptyState() const { return empty_; }

private:
    MarkdownView* notes_ = nullptr;
    QPushButton* regenerate_ = nullptr;
    QPushButton* copy_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    TextLabel* writtenBy_ = nullptr;
    TextLabel* writing_ = nullptr;
    EmptyStateView* empty_ = nullptr;
};

} // namespace velmo::app
