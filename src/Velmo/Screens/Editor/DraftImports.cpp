/*
 * Fills the draft's long texts from documents and saved backgrounds, and stores its background for
 * reuse. importFile notes the draft's id and keeps the pending read in fileImport_; its callback
 * cuts the text, writes it through setField and shows a banner. Draft replacement and route
 * changes both lead to abandonWhenLeft, which compares that id and the route to decide whether to
 * cancel.
 */
#include "Screens/Editor/DraftImports.h"

#include "Model/AppModel.h"
#include "Screens/Editor/DraftLimits.h"
#include "Services/DocumentImporting.h"

#include <QFileInfo>
#include <Text/TextRules.h>

namespace velmo::app {

DraftImports::DraftImports(AppModel& model, DocumentImporting& importer, QObject* parent)
    : QObject(parent), model_(model), importer_(importer) {
    connect(&model_.sessionDraft(), &SessionDraft::replaced, this, &DraftImports::abandonWhenLeft);
    connect(&model_.navigator(), &Navigator::routeChanged, this, &DraftImports::abandonWhenLeft);
}

// Like setField, this takes anything but background as the briefing, so a new Field value needs a
// case in both.
int DraftImports::limit(Field field) {
    return field == Field::background ? DraftLimits::background : DraftLimits::briefing;
}

void DraftImports::abandonWhenLeft() {
    if (!fileImport_.isPending())
        return;
    if (model_.draft().id != importingFor_ || !std::holds_alternative<route::Editor>(model_.route()))
        fileImport_.cancel();
}

void DraftImports::importFile(Field field, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    importingFor_ = model_.draft().id;
    fileImport_ = importer_.text(path, [this, field, name](DocumentImporting::Result result) {
        if (!result) {
            model_.show(result.error().description(), true);
            return;
        }
        const int fieldLimit = limit(field);
        setField(field, DraftLimits::cut(*result, fieldLimit));
        // Tested on the uncut text, as the cut one never exceeds the limit. A background of 25,000
        // plain letters is stored as 20,000 and reported as partial.
        if (DraftLimits::exceeds(*result, fieldLimit)) {
            model_.show(QStringLiteral("Imported the first ") + DraftLimits::grouped(fieldLimit) +
                        QStringLiteral(" characters of ") + name);
        } else {
            model_.show(QStringLiteral("Imported ") + name);
        }
    });
}

void DraftImports::useSaved(const core::SavedBackground& background) {
    setField(Field::background, DraftLimits::cut(background.text, DraftLimits::background));
}

// A role of only spaces is proposed as it stands, and canSave then refuses it.
QString DraftImports::proposedName(const core::Session& draft) {
    return draft.role.isEmpty() ? defaultBackgroundName : draft.role;
}

bool DraftImports::canSave(const QString& name) {
    return !core::text::trimmedHorizontal(name).isEmpty();
}

bool DraftImports::canKeep(const core::Session& draft) {
    return !core::text::trimmed(draft.background).isEmpty();
}

std::optional<QString> DraftImports::saveBackground(const QString& name) {
    // Only the name is trimmed; the background goes in exactly as the draft holds it.
    const auto added =
        model_.saveBackground({QString(), core::text::trimmedHorizontal(name), model_.draft().background, 0});
    if (!added)
        return QStringLiteral("The background could not be saved: ") + added.error().description();
    model_.show(QStringLiteral("Saved to your backgrounds"));
    return std::nullopt;
}

void DraftImports::setField(Field field, const QString& text) {
    if (field == Field::background)
        model_.sessionDraft().setBackground(text);
    else
        model_.sessionDraft().setBriefing(text);
}

} // namespace velmo::app
