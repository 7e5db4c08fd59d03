/*
 * Asks for the name under which the draft's background is kept. present fills and opens the sheet,
 * refresh enables Save while DraftImports::canSave accepts the name, and submit emits
 * saveRequested. The sheet stores nothing and does not close itself on saving: the receiver of the
 * signal either closes it or calls showError.
 */
#include "Screens/Editor/NameSheet.h"

#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Editor/DraftImports.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

NameSheet::NameSheet(QWidget* editor)
    : EditorSheet(sheetWidth, editor), name_(new QLineEdit(this)),
      error_(new TextLabel(QString(), 12, QFont::Normal, this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      save_(new ProminentButton(QStringLiteral("Save"), Theme::accent(), ProminentButton::Size::regular,
                                this)) {
    setWindowTitle(QStringLiteral("Save background for reuse"));
    column()->addWidget(
        new TextLabel(QStringLiteral("Save background for reuse"), 15, QFont::DemiBold, this));

    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setFont(Metrics().font(13));
    name_->setMinimumHeight(28);
    name_->setFixedWidth(sheetWidth - 44);
    column()->addWidget(name_);

    error_->setColor(Theme::danger());
    error_->setWordWrap(true);
    error_->setFixedWidth(sheetWidth - 44);
    // Hidden until showError, so that the line takes no room in the column.
    error_->hide();
    column()->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_->setAutoDefault(false);
    save_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column()->addLayout(buttons);

    // textChanged also fires for setText, so a proposed name updates Save just as typing does.
    connect(name_, &QLineEdit::textChanged, this, &NameSheet::refresh);
    connect(name_, &QLineEdit::returnPressed, this, &NameSheet::submit);
    connect(save_, &QPushButton::clicked, this, &NameSheet::submit);
    connect(cancel_, &QPushButton::clicked, this, &NameSheet::reject);
    refresh();
}

void NameSheet::present(const QString& proposedName) {
    name_->setText(proposedName);
    // Clears what a failed attempt left behind, since the same sheet can be presented again.
    error_->clear();
    error_->hide();
    refresh();
    EditorSheet::present();
    name_->setFocus();
    // With the proposal selected, typing replaces it and Return accepts it.
    name_->selectAll();
}

QString NameSheet::name() const {
    return name_->text();
}

void NameSheet::showError(const QString& error) {
    error_->setText(error);
    error_->show();
}

void NameSheet::submit() {
    // Return in the field arrives even while Save is disabled, so a name of only spaces and tabs
    // is stopped here. The name is sent untrimmed; DraftImports::saveBackground trims it.
    if (save_->isEnabled())
        emit saveRequested(name_->text());
}

void NameSheet::refresh() {
    save_->setEnabled(DraftImports::canSave(name_->text()));
}

void NameSheet::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && event->modifiers() == Qt::NoModifier) {
        // The field's returnPressed has already called submit, and a second call would request the
        // save twice.
        if (focusWidget() != name_)
            submit();
        return;
    }
    EditorSheet::keyPressEvent(event);
}

} // namespace velmo::app
