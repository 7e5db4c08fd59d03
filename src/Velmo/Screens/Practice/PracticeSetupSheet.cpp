/*
 * Wraps the set-up view in a dialog that has no other content. The start callback is handed on to
 * the view, while the cancel one is shared between the view's button and the dialog's own
 * rejection.
 */
#include "Screens/Practice/PracticeSetupSheet.h"

#include "Components/SchemePalette.h"
#include "Screens/Practice/PracticeSetupView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmo::app {

PracticeSetupSheet::PracticeSetupSheet(core::AppSettings& settings, Permissions& permissions,
                                       core::Session session, std::function<void()> start,
                                       std::function<void()> cancel, QWidget* parent)
    : Sheet(parent), view_(new PracticeSetupView(settings, permissions, std::move(session), std::move(start),
                                                 cancel, this)) {
    setWindowTitle(QStringLiteral("Practice interview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    // The sheet follows the view's size hint, so it grows and shrinks as the coding rows are shown
    // and hidden.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Escape ends a dialog through rejected, which the view's button does not pass through. This
    // is why cancel is copied into the view above and not moved.
    connect(this, &QDialog::rejected, this, [cancel] { cancel(); });
    applyColors();
}

void PracticeSetupSheet::changeEvent(QEvent* event) {
    Sheet::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void PracticeSetupSheet::applyColors() {
    SchemePalette::fillWindowBackground(this);
}

} // namespace velmo::app
