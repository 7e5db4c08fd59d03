/*
 * Shows the saved backgrounds as cards, or an empty state, and runs the importing, editing and
 * deleting of them. New, imported and existing backgrounds all go through edit, which opens a
 * sheet; its "Save" leads to save and from there to the model. The list is not touched by these
 * steps directly: showList rebuilds it whenever the library reports a change. Failures of an
 * import or a deletion are shown through the model, those of a save in the sheet, which stays
 * open.
 */
#include "Screens/Backgrounds/BackgroundsView.h"

#include "Components/ConfirmationDialog.h"
#include "Components/EmptyStateView.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Model/DocumentChooser.h"
#include "Screens/Backgrounds/BackgroundCard.h"
#include "Screens/Backgrounds/BackgroundEditor.h"
#include "Screens/Backgrounds/BackgroundRules.h"
#include "Services/DocumentImporter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <Storage/Database.h>

namespace velmo::app {

BackgroundsView::BackgroundsView(AppModel& model, DocumentImporter& importer, DocumentChooser& chooser,
                                 QWidget* parent)
    : QWidget(parent), model_(model), importer_(importer), chooser_(chooser) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 22, 24, 14);
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new TextLabel(QStringLiteral("Saved backgrounds"), 22, QFont::DemiBold, this));
    auto* line = new TextLabel(
        QStringLiteral("Résumés and notes you can drop into any new session. Stored only on this computer."),
        12.5, QFont::Normal, this);
    line->setTone(TextLabel::Tone::secondary);
    titles->addWidget(line);
    header->addLayout(titles, 1);
    import_ = new QPushButton(QStringLiteral("Import file\u2026"), this);
    new_ = new ProminentButton(QStringLiteral("New"), Theme::accent(), ProminentButton::Size::regular, this);
    header->addWidget(import_, 0, Qt::AlignBottom);
    header->addWidget(new_, 0, Qt::AlignBottom);
    column_->addLayout(header);

    connect(import_, &QPushButton::clicked, this, &BackgroundsView::importFile);
    // An empty identifier marks a background that is not stored yet, as for an imported one.
    connect(new_, &QPushButton::clicked, this, [this] {
        edit({QString(), QString(), QString(), model_.clock().now()});
    });
    connect(&model_.library(), &SessionLibrary::backgroundsChanged, this, &BackgroundsView::showList);
    showList();
}

// Builds the whole body anew from the model instead of updating single cards, then swaps it for
// the old one. The pointers in cards_ and empty_ belong to the old body, so they are reset first.
void BackgroundsView::showList() {
    QWidget* body = nullptr;
    cards_.clear();
    empty_ = nullptr;
    if (model_.backgrounds().empty()) {
        empty_ = new EmptyStateView(
            QStringLiteral("doc.text"), QStringLiteral("Nothing saved yet"),
            QStringLiteral("Import your résumé as a PDF, Word or text file, or paste it in."),
            QStringLiteral("Import file\u2026"), [this] { importFile(); }, this);
        body = empty_;
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Needs no parent here: setWidget below hands it to the scroll area.
        auto* list = new QWidget;
        list->setAutoFillBackground(false);
        auto* cards = new QVBoxLayout(list);
        cards->setContentsMargins(24, 0, 24, 24);
        cards->setSpacing(8);
        for (const auto& background : model_.backgrounds()) {
            auto* card = new BackgroundCard(background, list);
            connect(card, &BackgroundCard::editRequested, this, &BackgroundsView::edit);
            connect(card, &BackgroundCard::deleteRequested, this, &BackgroundsView::confirmDelete);
            cards->addWidget(card);
            cards_.append(card);
        }
        // Takes up the height left over, so that a few cards stay at the top instead of spreading
        // out.
        cards->addStretch();
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        body = scroll;
    }
    // replaceWidget returns the old layout item, which the caller owns; deleting it leaves the
    // widget alive. The widget is hidden at once and freed later from the event loop, since a
    // signal of one of its children may still be running. The new body takes over the place and
    // stretch of the old one; only the first body is added with addWidget.
    if (body_) {
        // A card's button may have led here.
        delete column_->replaceWidget(body_, body);
        body_->hide();
        body_->deleteLater();
    } else {
        column_->addWidget(body, 1);
    }
    body_ = body;
}

// The answer may come after this view is gone, which the QPointer detects. No path means that
// nothing was chosen, and nothing happens then.
void BackgroundsView::importFile() {
    chooser_.choose(window(), [view = QPointer(this)](std::optional<QString> path) {
        if (view && path)
            view->importText(*path);
    });
}

// The text arrives in a callback. An imported background is not stored at this point: it opens in
// the sheet, and only "Save" there keeps it.
void BackgroundsView::importText(const QString& path) {
    importing_ = importer_.text(path, [this, path](DocumentImporter::Result text) {
        if (!text) {
            model_.show(text.error().description(), true);
            return;
        }
        edit(BackgroundRules::imported(path, *text, model_.clock().now()));
    });
}

// Closes a sheet that is still open first, so that sheet_ and editor_ refer to one sheet at a
// time; edits not saved in the earlier one are dropped.
void BackgroundsView::edit(const core::SavedBackground& background) {
    closeSheet();
    sheet_ = new QDialog(this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->setWindowTitle(QStringLiteral("Background"));
    auto* layout = new QVBoxLayout(sheet_);
    layout->setContentsMargins(0, 0, 0, 0);
    editor_ = new BackgroundEditor(background, sheet_);
    layout->addWidget(editor_);
    connect(editor_, &BackgroundEditor::saveRequested, this, &BackgroundsView::save);
    connect(editor_, &BackgroundEditor::cancelled, this, &BackgroundsView::closeSheet);
    // A dialog dismissed by its own means, such as the window's close button, does not pass
    // through closeSheet, so editor_ is cleared here as well.
    connect(sheet_, &QDialog::rejected, this, [this] { editor_ = nullptr; });
    sheet_->open();
}

// Runs from the editor's own signal, so editor_ is set when an error has to be shown. On failure
// the early return keeps the sheet and the edit for another try.
void BackgroundsView::save(const core::SavedBackground& background) {
    if (const auto saved = model_.saveBackground(background); !saved) {
        editor_->showError(QStringLiteral("The background could not be saved: ") +
                           saved.error().description());
        return;
    }
    closeSheet();
}

// May be called with no sheet open. It is reached from signals of the editor inside the sheet, so
// the sheet is hidden now and destroyed only once control is back in the event loop.
void BackgroundsView::closeSheet() {
    editor_ = nullptr;
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
}

// A request is ignored while confirmation_ is set, so questions do not pile up. The background is
// captured by value because the card that sent it may be rebuilt before the answer comes.
void BackgroundsView::confirmDelete(const core::SavedBackground& background) {
    if (confirmation_)
        return;
    confirmation_ = new ConfirmationDialog(QStringLiteral("Delete background"),
                                           ConfirmationDialog::deleteQuestion(background.name), QString(),
                                           QStringLiteral("Delete"), this);
    // Queued, so the removal, and any rebuilding of the list it causes, runs after the dialog has
    // finished emitting its signal.
    connect(
        confirmation_, &ConfirmationDialog::confirmed, this, [this, background] { remove(background); },
        Qt::QueuedConnection);
    confirmation_->open();
}

// Deletes by identifier alone. On success nothing more is done here, as the list follows the
// library's change signal.
void BackgroundsView::remove(const core::SavedBackground& background) {
    const auto deleted = model_.library().removeBackground(background.id);
    if (!deleted)
        model_.show(QStringLiteral("The background could not be deleted: ") + deleted.error().description(),
                    true);
}

} // namespace velmo::app
