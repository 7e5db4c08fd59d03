/*
 * Picks the editor's wording by testing for an interview alone, so a kind added to the enum gets
 * the wording of the other sessions until it has a branch here.
 */
#include "Screens/Editor/SessionKindTexts.h"

namespace velmo::app {

QString SessionKindTexts::companyLabel(core::SessionKind kind) {
    return kind == core::SessionKind::interview ? QStringLiteral("Company") : QStringLiteral("Organisation");
}

QString SessionKindTexts::roleLabel(core::SessionKind kind) {
    return kind == core::SessionKind::interview ? QStringLiteral("Role") : QStringLiteral("Your role");
}

QString SessionKindTexts::briefingPlaceholder(core::SessionKind kind) {
    return kind == core::SessionKind::interview ? QStringLiteral("Paste the job description")
                                                : QStringLiteral("Paste the agenda or any notes");
}

} // namespace velmo::app
