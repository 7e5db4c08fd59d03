/*
 * Builds a fixed-width question with two buttons and leaves showing it to the caller. Cancel
 * rejects; the action announces confirmed() and then accepts. Either way the dialog closes and is
 * deleted, so callers should react to the signal and not hold the pointer afterwards.
 */
#include "Components/ConfirmationDialog.h"

#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr int dialogWidth = 380;

} // namespace

// CustomizeWindowHint turns off the default title bar hints, leaving just the title and the close
// button requested.
ConfirmationDialog::ConfirmationDialog(const QString& windowTitle, const QString& text,
                                       const QString& informativeText, const QString& actionTitle,
                                       QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(windowTitle);
    setFixedWidth(dialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(6);
    text_ = new TextLabel(text, 13.5, QFont::DemiBold, this);
    text_->setWordWrap(true);
    column->addWidget(text_);
    informative_ = new TextLabel(informativeText, 12, QFont::Normal, this);
    informative_->setTone(TextLabel::Tone::secondary);
    informative_->setWordWrap(true);
    // A hidden label takes no room in the column, so an empty detail leaves no blank line.
    informative_->setVisible(!informativeText.isEmpty());
    column->addWidget(informative_);
    column->addSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Return answers with the harmless choice.
    cancel_->setDefault(true);
    action_ = new ProminentButton(actionTitle, Color(Theme::danger()), ProminentButton::Size::regular, this);
    // Push buttons in a dialog are auto-default, so with focus this one would take over Return
    // from Cancel.
    action_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so directly connected slots run while the dialog is still open.
        emit confirmed();
        accept();
    });
}

QString ConfirmationDialog::deleteQuestion(const QString& name) {
    return QStringLiteral("Delete \"") + name + QStringLiteral("\"?");
}

QString ConfirmationDialog::text() const {
    return text_->text();
}

QString ConfirmationDialog::informativeText() const {
    return informative_->text();
}

} // namespace velmo::app
