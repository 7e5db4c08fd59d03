/*
 * Shows the state of a LinkImport and passes the user's input back to it. Typing goes to
 * setAddress, Return and Import go to load, and refresh copies the address, button state and
 * spinner the other way. The constructor connects only the input side, so the sheet's holder calls
 * refresh when the link import changes.
 */
#include "Screens/Editor/LinkSheet.h"

#include "Components/Metrics.h"
#include "Components/ProgressSpinner.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Editor/LinkImport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

LinkSheet::LinkSheet(LinkImport& link, QWidget* editor)
    : EditorSheet(sheetWidth, editor), link_(link), address_(new QLineEdit(this)),
      spinner_(new ProgressSpinner(ProgressSpinner::smallDiameter, this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      import_(new ProminentButton(QStringLiteral("Import"), Theme::accent(), ProminentButton::Size::regular,
                                  this)) {
    setWindowTitle(QStringLiteral("Import from link"));
    column()->addWidget(new TextLabel(QStringLiteral("Import from link"), 15, QFont::DemiBold, this));
    auto* note = new TextLabel(
        QStringLiteral("TalkZaffo downloads the page once and keeps its text with this session."), 12,
        QFont::Normal, this);
    note->setTone(TextLabel::Tone::secondary);
    note->setWordWrap(true);
    // The sheet's 440 less 22 of padding on each side leaves 396.
    note->setFixedWidth(sheetWidth - 44);
    column()->addWidget(note);

    address_->setPlaceholderText(QStringLiteral("https://…"));
    address_->setAccessibleName(QStringLiteral("Web address"));
    address_->setFont(Metrics().font(13));
    address_->setMinimumHeight(28);
    address_->setFixedWidth(sheetWidth - 44);
    column()->addWidget(address_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(spinner_);
    buttons->addStretch(1);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return could then press
    // Cancel; keyPressEvent handles Return instead.
    cancel_->setAutoDefault(false);
    import_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(import_);
    column()->addLayout(buttons);

    // textEdited is not emitted for setText, so refresh does not send the address back.
    connect(address_, &QLineEdit::textEdited, &link_, &LinkImport::setAddress);
    connect(address_, &QLineEdit::returnPressed, &link_, &LinkImport::load);
    connect(import_, &QPushButton::clicked, &link_, &LinkImport::load);
    connect(cancel_, &QPushButton::clicked, this, &LinkSheet::reject);
    refresh();
}

void LinkSheet::refresh() {
    // Setting an equal text would still move the cursor to the end while the user types.
    if (address_->text() != link_.address())
        address_->setText(link_.address());
    import_->setEnabled(link_.canImport());
    spinner_->setVisible(link_.isLoading());
}

void LinkSheet::reject() {
    QDialog::reject();
    // Cancel and Escape both come through here, so a download is abandoned together with the
    // sheet.
    link_.close();
}

void LinkSheet::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && event->modifiers() == Qt::NoModifier) {
        // The address field has submitted already.
        if (focusWidget() != address_ && link_.canImport())
            link_.load();
        // Return stops here even when Import is disabled, so QDialog does not act on it as well.
        return;
    }
    EditorSheet::keyPressEvent(event);
}

} // namespace velmo::app
