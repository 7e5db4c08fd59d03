/*
 * Works out the editor's bottom buttons as plain values, one of them primary in each row.
 */
#include "Screens/Editor/EditorFooter.h"

namespace velmo::app {

namespace {

const QString saveChanges = QStringLiteral("Save changes");

} // namespace

std::vector<EditorFooter::Button> EditorFooter::buttons(int step, bool draftIsNew, core::SessionKind kind) {
    std::vector<Button> row{{QStringLiteral("Cancel"), Action::cancel}};
    if (step >= 1) {
        row.push_back({QStringLiteral("Back"), Action::back});
        row.push_back({draftIsNew ? createTitle(kind) : saveChanges, Action::save, true});
        return row;
    }
    // An existing session can be saved from step 0, giving Cancel, Save changes, Next; a new one
    // gets Cancel, Next and is created from step 1.
    if (!draftIsNew)
        row.push_back({saveChanges, Action::save});
    row.push_back({QStringLiteral("Next"), Action::next, true});
    return row;
}

QString EditorFooter::createTitle(core::SessionKind kind) {
    return QStringLiteral("Create ") + core::title(kind).toLower() + QStringLiteral(" session");
}

} // namespace velmo::app
