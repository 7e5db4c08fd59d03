/*
 * Assembles the editor page and routes what its parts ask for. The current step decides which step
 * widget is visible and what the rail marks and, together with the draft's kind and whether it is
 * new, which buttons the footer has. Footer clicks, Return and Escape end in perform, which calls
 * the model or changes the step through setStep. Link import and saving a background go through
 * sheets, and file import through the chooser's callback.
 */
#include "Screens/Editor/SessionEditorView.h"

#include "Components/Divider.h"
#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Model/DocumentChooser.h"
#include "Screens/Editor/DetailsStep.h"
#include "Screens/Editor/DraftImports.h"
#include "Screens/Editor/LinkImport.h"
#include "Screens/Editor/LinkSheet.h"
#include "Screens/Editor/NameSheet.h"
#include "Screens/Editor/PreferencesStep.h"
#include "Screens/Editor/StepRail.h"
#include "Screens/Shell/VerticalDivider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr int stepWidth = 640;

QPushButton* makeFooterButton(const EditorFooter::Button& button, QWidget* parent) {
    if (button.isPrimary)
        return new ProminentButton(button.title, Theme::accent(), ProminentButton::Size::large, parent);
    auto* standard = new QPushButton(button.title, parent);
    standard->setFont(Metrics().font(13));
    standard->setMinimumHeight(28);
    // Keeps Return from clicking this button merely because it has the focus, so that the key can
    // reach the page and press the primary button.
    standard->setAutoDefault(false);
    return standard;
}

} // namespace

// An initial step other than 1 opens step 0. The closing setStep call uses the rail, both steps,
// the scroll area and the footer's layout, so it has to come after all of them are built.
SessionEditorView::SessionEditorView(AppModel& model, core::AppSettings& settings, int initialStep,
                                     DocumentChooser& chooser, DocumentImporting& importer, QWidget* parent)
    : QWidget(parent), model_(model), chooser_(chooser), imports_(new DraftImports(model, importer, this)),
      link_(new LinkImport(model, importer, this)), step_(initialStep == 1 ? 1 : 0) {
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new StepRail(this);
    row->addWidget(rail_);
    row->addWidget(new VerticalDivider(this));

    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    // Both steps must exist before makeStepArea runs, because it places them in its column.
    details_ = new DetailsStep(model_, *imports_, this);
    preferences_ = new PreferencesStep(model_, settings, this);
    main->addWidget(makeStepArea(), 1);
    main->addWidget(new Divider(1.0, this));
    auto* footer = new QWidget(this);
    footerBar_ = footer;
    footer_ = new QHBoxLayout(footer);
    footer_->setContentsMargins(24, 14, 24, 14);
    footer_->setSpacing(8);
    main->addWidget(footer);
    row->addLayout(main, 1);

    linkSheet_ = new LinkSheet(*link_, this);
    nameSheet_ = new NameSheet(this);

    connect(rail_, &StepRail::stepChosen, this, &SessionEditorView::setStep);
    connect(details_, &DetailsStep::importFileRequested, this, &SessionEditorView::importFile);
    connect(details_, &DetailsStep::importLinkRequested, link_, &LinkImport::open);
    connect(details_, &DetailsStep::saveForReuseRequested, this,
            [this] { nameSheet_->present(DraftImports::proposedName(model_.draft())); });
    connect(nameSheet_, &NameSheet::saveRequested, this, &SessionEditorView::saveBackground);
    connect(link_, &LinkImport::changed, this, &SessionEditorView::followLinkImport);
    // The footer depends on the draft's kind and on whether it is new, so it is worked out again
    // whenever the draft reports a change that can affect either.
    connect(&model_.sessionDraft(), &SessionDraft::replaced, this, &SessionEditorView::refreshFooter);
    connect(&model_.sessionDraft(), &SessionDraft::kindChanged, this, &SessionEditorView::refreshFooter);
    connect(&model_.sessionDraft(), &SessionDraft::isNewChanged, this, [this] {
        rail_->setDraftIsNew(model_.draftIsNew());
        refreshFooter();
    });

    rail_->setDraftIsNew(model_.draftIsNew());
    setStep(step_);
}

SessionEditorView::~SessionEditorView() = default;

// Both steps sit in one scrolled column and setStep shows one at a time. The column grows with the
// viewport up to stepWidth and the stretch takes what is left, so in a viewport 900 wide the
// column gets 640 and the rest stays empty on its right.
QWidget* SessionEditorView::makeStepArea() {
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* steps = new QWidget(content);
    steps->setMaximumWidth(stepWidth);
    auto* column = new QVBoxLayout(steps);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    column->addWidget(details_);
    column->addWidget(preferences_);
    column->addStretch(1);
    row->addWidget(steps, 1);
    row->addStretch(0);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    return scroll_;
}

// Any value other than 1 is taken as step 0.
void SessionEditorView::setStep(int step) {
    step_ = step == 1 ? 1 : 0;
    rail_->setStep(step_);
    QWidget* shown = step_ == 1 ? static_cast<QWidget*>(preferences_) : details_;
    // The footer's buttons and the other step's fields go away or hide; the page keeps the focus
    // so that Return and Escape still reach it.
    if (isVisible()) {
        // The focus moves to the page if no widget has it, or if it is inside the editor but
        // outside the step about to be shown; a focus elsewhere in the window is left alone. This
        // comes before the hiding below, since Qt passes the focus of a hidden widget on to
        // another one.
        const QWidget* focus = window()->focusWidget();
        if (!focus || (isAncestorOf(focus) && !shown->isAncestorOf(focus)))
            setFocus(Qt::OtherFocusReason);
    }
    details_->setVisible(step_ == 0);
    preferences_->setVisible(step_ == 1);
    // A step starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
    refreshFooter();
}

// Taken from the size hint, so the value doesn't depend on the page having been laid out.
int SessionEditorView::bannerClearance() const {
    // With the divider above the footer.
    return footerBar_->sizeHint().height() + 1;
}

QList<QPushButton*> SessionEditorView::footerButtons() const {
    return buttons_;
}

// An unchanged list returns early, so a repeated signal doesn't replace a button that has the
// focus or is being pressed.
void SessionEditorView::refreshFooter() {
    auto wanted = EditorFooter::buttons(step_, model_.draftIsNew(), model_.draft().kind);
    if (wanted == shownButtons_)
        return;
    shownButtons_ = std::move(wanted);
    // Next and Back change the buttons from inside their own clicks.
    for (QPushButton* button : buttons_) {
        // Hidden at once, but deleted only when control is back in the event loop: the clicked
        // button is still emitting its signal here.
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    // takeAt hands over ownership of the layout item, so it is deleted here. That doesn't delete
    // the button it held, which deleteLater takes care of.
    while (QLayoutItem* item = footer_->takeAt(0))
        delete item;
    QWidget* bar = footer_->parentWidget();
    for (std::size_t i = 0; i < shownButtons_.size(); ++i) {
        const EditorFooter::Button& button = shownButtons_[i];
        QPushButton* widget = makeFooterButton(button, bar);
        // The action is captured by value because the Button it comes from is gone once
        // shownButtons_ is replaced.
        connect(widget, &QPushButton::clicked, this, [this, action = button.action] { perform(action); });
        footer_->addWidget(widget);
        buttons_.push_back(widget);
        // The first button stays on the left and the stretch pushes the others to the right edge.
        if (i == 0)
            footer_->addStretch(1);
    }
}

void SessionEditorView::perform(EditorFooter::Action action) {
    switch (action) {
    case EditorFooter::Action::cancel:
        model_.cancelEditing();
        return;
    case EditorFooter::Action::save:
        model_.saveDraft();
        return;
    case EditorFooter::Action::next:
        setStep(1);
        return;
    case EditorFooter::Action::back:
        setStep(0);
        return;
    }
}

void SessionEditorView::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad arrives with KeypadModifier, so that is accepted too; with
    // Shift, Control or another modifier the key goes to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            perform(EditorFooter::Action::cancel);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Return does whatever the primary button now shown would do; if none is primary, the
            // key goes to the base class.
            for (const EditorFooter::Button& button : shownButtons_) {
                if (button.isPrimary) {
                    // Going to the next step replaces shownButtons_ during this call, so the loop
                    // must end here without using the button again.
                    perform(button.action);
                    return;
                }
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void SessionEditorView::importFile(DraftImports::Field field) {
    // The guarded pointer turns null if the editor is destroyed before the callback runs. Without
    // a path nothing is imported.
    chooser_.choose(this, [editor = QPointer(this), field](std::optional<QString> path) {
        if (editor && path)
            editor->imports_->importFile(field, *path);
    });
}

// Makes the sheet follow the import's open state. It is presented or closed only when the two
// disagree, so further changes while it is open just refresh its contents and don't take the focus
// back to the address field.
void SessionEditorView::followLinkImport() {
    if (link_->isOpen() && !linkSheet_->isVisible()) {
        linkSheet_->present();
        linkSheet_->addressField()->setFocus();
    } else if (!link_->isOpen() && linkSheet_->isVisible()) {
        linkSheet_->done(QDialog::Accepted);
    }
    linkSheet_->refresh();
}

// A failure leaves the sheet open with the error, so the user can try again; only success closes
// it.
void SessionEditorView::saveBackground(const QString& name) {
    if (const auto error = imports_->saveBackground(name)) {
        nameSheet_->showError(*error);
        return;
    }
    nameSheet_->done(QDialog::Accepted);
}

} // namespace velmo::app
