/*
 * Fills the menu once, in the constructor, and ties its entries to the model, except for deletion,
 * which only raises a signal for the owner to act on. The operations hold copies of the session,
 * so they act on it as it was when the menu was built.
 */
#include "Screens/Review/ReviewActionsMenu.h"

#include "Model/AppModel.h"

#include <Export/ExportFormat.h>

namespace velmo::app {

ReviewActionsMenu::ReviewActionsMenu(AppModel& model, const core::Session& session, bool hasTranscript,
                                     QWidget* parent)
    : QMenu(parent) {
    // The model's answer may leave the page, and this menu with it, so it runs once the menu is done.
    const auto perform = [&model](QAction* action, auto operation) {
        connect(action, &QAction::triggered, &model, operation, Qt::QueuedConnection);
        return action;
    };
    edit_ =
        perform(addAction(QStringLiteral("Edit\u2026")), [&model, session] { model.beginEditing(session); });
    duplicate_ =
        perform(addAction(QStringLiteral("Duplicate")), [&model, session] { model.duplicate(session); });
    copyTranscript_ = perform(addAction(QStringLiteral("Copy transcript")),
                              [&model, session] { model.copyTranscript(session); });
    // The entry stays visible but disabled without a transcript, so the menu keeps its shape.
    copyTranscript_->setEnabled(hasTranscript);
    export_ = addMenu(QStringLiteral("Export"));
    for (const auto format : core::allCases<core::ExportFormat>())
        perform(export_->addAction(core::title(format)),
                [&model, session, format] { model.exportSession(session, format); });
    addSeparator();
    // Connected directly, unlike the entries above, as it calls no model operation itself.
    delete_ = addAction(QStringLiteral("Delete\u2026"), this, &ReviewActionsMenu::deleteRequested);
}

} // namespace velmo::app
