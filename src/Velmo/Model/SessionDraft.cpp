/*
 * Holds the session being edited, signals only when a value really differs, and leaves storing to
 * the library.
 */
#include "Model/SessionDraft.h"

#include "Model/SessionLibrary.h"

namespace velmo::app {

SessionDraft::SessionDraft(SessionLibrary& library, QObject* parent) : QObject(parent), library_(library) {}

void SessionDraft::replace(core::Session session) {
    if (session_ == session)
        return;
    session_ = std::move(session);
    emit replaced();
}

void SessionDraft::setIsNew(bool isNew) {
    if (isNew_ == isNew)
        return;
    isNew_ = isNew;
    emit isNewChanged();
}

core::Expected<void, core::SQLiteError> SessionDraft::commit() {
    // The draft and its new flag stay as they are, whatever the result.
    return library_.save(session_);
}

} // namespace velmo::app
