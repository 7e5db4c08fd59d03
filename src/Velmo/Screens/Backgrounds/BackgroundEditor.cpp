/*
 * Lays out the form for one background and reports the user's decision through signals; it stores
 * nothing itself. Each change of the name or text runs updateSave, which enables "Save" by the
 * rules in BackgroundRules. "Save" sends out the edited copy, and the receiver then either closes
 * the form or calls showError, which leaves the fields as they are.
 */
#include "Screens/Backgrounds/BackgroundEditor.h"

#include "Components/PlaceholderTextEditor.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Backgrounds/BackgroundRules.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

BackgroundEditor::BackgroundEditor(const core::SavedBackground& background, QWidget* parent)
    : QWidget(parent), background_(background) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);

    column->addWidget(new TextLabel(QStringLiteral("Background"), 15, QFont::DemiBold, this));
    name_ = new QLineEdit(background.name, this);
    name_->setPlaceholderText(QStringLiteral("Name"));
    column->addWidget(name_);
    text_ = new PlaceholderTextEditor(QStringLiteral("Paste your résumé or notes"), 280,
                                      BackgroundRules::textLimit, this);
    text_->setText(background.text);
    column->addWidget(text_, 1);
    // Hidden while there is no error, so that it takes no room in the column.
    error_ = new TextLabel(QString(), 12, QFont::Normal, this);
    error_->setColor(Color(Theme::danger()));
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    save_ =
        new ProminentButton(QStringLiteral("Save"), Theme::accent(), ProminentButton::Size::regular, this);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(name_, &QLineEdit::textChanged, this, &BackgroundEditor::updateSave);
    connect(text_, &PlaceholderTextEditor::textChanged, this, &BackgroundEditor::updateSave);
    connect(name_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(cancel_, &QPushButton::clicked, this, &BackgroundEditor::cancelled);
    // Checks the button's state again before emitting, so a background that canSave refuses is not
    // sent out.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (save_->isEnabled())
            emit saveRequested(this->background());
    });
    // The fields were filled before the connections were made, so the button's first state has to
    // be set here: a new, empty background starts with "Save" disabled.
    updateSave();
}

// Starts from the background given at construction and replaces only name and text, so the
// identifier and the date pass through unchanged.
core::SavedBackground BackgroundEditor::background() const {
    auto edited = background_;
    edited.name = name_->text();
    edited.text = text_->text();
    return edited;
}

// An empty text hides the label again.
void BackgroundEditor::showError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

void BackgroundEditor::updateSave() {
    save_->setEnabled(BackgroundRules::canSave(name_->text(), text_->text()));
}

} // namespace velmo::app
