/*
 * Picks one of three layouts while it is constructed: stored notes, a progress row, or an empty
 * state. The choice rests on the newest summary in the data and on whether the model lists this
 * session among those being summarised. Both are read once, so a later change shows only in a
 * newly built tab. Member pointers that the chosen layout does not use stay null.
 */
#include "Screens/Review/NotesTab.h"

#include "Components/Card.h"
#include "Components/EmptyStateView.h"
#include "Components/MarkdownView.h"
#include "Components/ProgressSpinner.h"
#include "Components/TextLabel.h"
#include "Model/AppModel.h"
#include "Screens/Review/ReviewData.h"

#include <Markdown/MarkdownParser.h>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

NotesTab::NotesTab(AppModel& model, const core::Session& session, ReviewData& data, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const bool writing = model.summarising().contains(session.id);
    // Shared by "Regenerate" and the empty state's button. The session is captured by value, since
    // a click comes long after the constructor's reference parameter was bound.
    const auto write = [&model, session] { model.generateSummary(session); };

    // Stored notes are tested before the writing state, so the old notes stay readable while new
    // ones are being written; the spinner then joins the button row.
    if (const auto summary = data.summary()) {
        auto* card = new Card(16, this);
        notes_ = new MarkdownView(summary->content, 13.5, card);
        card->addWidget(notes_);
        column->addWidget(card);

        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        regenerate_ = new QPushButton(QStringLiteral("Regenerate"), this);
        // Disabled while a summary is being written, so a second one can't be started from here.
        regenerate_->setEnabled(!writing);
        connect(regenerate_, &QPushButton::clicked, &model, write);
        copy_ = new QPushButton(QStringLiteral("Copy"), this);
        // The summary is a local that ends with this block, so the click handler needs its own
        // copy of the text.
        const QString content = summary->content;
        connect(copy_, &QPushButton::clicked, &model, [&model, content] {
            // The clipboard gets the parser's plain text, not the Markdown source that the view
            // was given.
            model.clipboard().setText(core::MarkdownParser::plainText(content));
            model.show(QStringLiteral("Notes copied"));
        });
        row->addWidget(regenerate_);
        row->addWidget(copy_);
        if (writing) {
            spinner_ = new ProgressSpinner(ProgressSpinner::smallDiameter, this);
            row->addWidget(spinner_);
        }
        // The stretch keeps the buttons at the left and pushes the engine's name to the right
        // edge.
        row->addStretch();
        writtenBy_ =
            new TextLabel(QStringLiteral("Written by ") + summary->engineName, 11, QFont::Normal, this);
        writtenBy_->setTone(TextLabel::Tone::tertiary);
        row->addWidget(writtenBy_);
        column->addLayout(row);
    } else if (writing) {
        auto* progress = new QWidget(this);
        progress->setMinimumHeight(180);
        auto* row = new QHBoxLayout(progress);
        row->setSpacing(10);
        row->addStretch();
        spinner_ = new ProgressSpinner(ProgressSpinner::smallDiameter, progress);
        writing_ = new TextLabel(QStringLiteral("Writing notes\u2026"), 13, QFont::Normal, progress);
        writing_->setTone(TextLabel::Tone::secondary);
        row->addWidget(spinner_);
        row->addWidget(writing_);
        row->addStretch();
        column->addWidget(progress);
    } else {
        // Without segments there is nothing to write notes from, so the empty state gets neither a
        // button title nor an action.
        const bool hasTranscript = !data.segments().isEmpty();
        empty_ =
            hasTranscript
                ? new EmptyStateView(
                      QStringLiteral("note.text"), QStringLiteral("No notes yet"),
                      QStringLiteral("Generate a summary of key points, questions and follow-ups from the "
                                     "transcript."),
                      QStringLiteral("Write AI notes"), write, this)
                : new EmptyStateView(
                      QStringLiteral("note.text"), QStringLiteral("No notes yet"),
                      QStringLiteral("Notes are written from the transcript. This session has no saved "
                                     "transcript."),
                      std::nullopt, nullptr, this);
        empty_->setMinimumHeight(260);
        column->addWidget(empty_);
    }
    column->addStretch();
}

} // namespace velmo::app
