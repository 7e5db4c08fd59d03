/*
 * Holds the link sheet's state and runs its single download. open, setAddress and load move it
 * forward; the download's callback, close or abandonWhenLeft ends it, and changed tells listeners
 * to read the state again.
 */
#include "Screens/Editor/LinkImport.h"

#include "Model/AppModel.h"
#include "Screens/Editor/DraftLimits.h"
#include "Services/DocumentImporting.h"

#include <Text/TextRules.h>

namespace velmo::app {

LinkImport::LinkImport(AppModel& model, DocumentImporting& importer, QObject* parent)
    : QObject(parent), model_(model), importer_(importer) {
    connect(&model_.sessionDraft(), &SessionDraft::replaced, this, &LinkImport::abandonWhenLeft);
    connect(&model_.navigator(), &Navigator::routeChanged, this, &LinkImport::abandonWhenLeft);
}

bool LinkImport::canImport() const {
    return !isLoading() && !core::text::trimmedHorizontal(address_).isEmpty();
}

void LinkImport::open() {
    // Keeps a page requested earlier from filling the draft and closing the newly opened sheet.
    download_.cancel();
    address_.clear();
    isOpen_ = true;
    emit changed();
}

void LinkImport::close() {
    download_.cancel();
    isOpen_ = false;
    emit changed();
}

void LinkImport::setAddress(const QString& address) {
    if (address == address_)
        return;
    address_ = address;
    emit changed();
}

void LinkImport::load() {
    if (isLoading() || !isOpen_)
        return;
    loadingFor_ = model_.draft().id;
    download_ = importer_.textFromWebAddress(address_, [this](DocumentImporting::Result result) {
        // A failure leaves isOpen_ and the address alone, so the same address can be tried again.
        if (!result) {
            finish();
            model_.show(result.error().description(), true);
            return;
        }
        // Cleared before finish() emits changed, so listeners see the sheet closed and the
        // download over in one step.
        isOpen_ = false;
        finish();
        model_.sessionDraft().setBriefing(DraftLimits::cut(*result, DraftLimits::briefing));
        model_.show(QStringLiteral("Imported the page text"));
    });
    // Emitted once the handle is stored, because isLoading() reads it.
    emit changed();
}

void LinkImport::finish() {
    // Reported: the handle no longer counts as a download under way.
    download_ = core::Timer();
    emit changed();
}

void LinkImport::abandonWhenLeft() {
    if (!download_.isPending())
        return;
    if (model_.draft().id != loadingFor_ || !std::holds_alternative<route::Editor>(model_.route())) {
        download_.cancel();
        emit changed();
    }
}

} // namespace velmo::app
