/*
 * Holds the main window's route and moves it between the session list, a session's own page and
 * the editor. On the way into the editor the draft and its new flag are set before the route
 * changes, so a listener to routeChanged() already finds the right draft. Cancelling reads that
 * same flag to pick the page to return to.
 */
#include "Model/Navigator.h"

#include "Model/SessionDraft.h"
#include "Model/SessionLibrary.h"

#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>
#include <Models/SessionStatus.h>
#include <Runtime/Clock.h>
#include <Settings/AppSettings.h>

namespace velmo::app {

Navigator::Navigator(SessionDraft& draft, SessionLookup lookup, core::AppSettings& settings,
                     const core::Clock& clock, QObject* parent)
    : QObject(parent), draft_(draft), lookup_(std::move(lookup)), settings_(settings), clock_(clock) {}

void Navigator::setRoute(AppRoute route) {
    if (route_ == route)
        return;
    route_ = std::move(route);
    emit routeChanged();
}

AppRoute Navigator::pageOf(const core::Session& session) {
    if (session.status == core::SessionStatus::ready)
        return route::Connect{session.id};
    return route::Review{session.id};
}

void Navigator::open(const core::Session& session) {
    setRoute(pageOf(session));
}

core::Session Navigator::freshSession(core::SessionKind kind, const QString& title) const {
    return SessionLibrary::freshSession(kind, title, settings_.defaultLanguage(),
                                        settings_.defaultAnswerLength(), clock_.now());
}

void Navigator::beginNewSession(core::SessionKind kind, const QString& title) {
    draft_.replace(freshSession(kind, title));
    draft_.setIsNew(true);
    setRoute(route::Editor{});
}

void Navigator::beginEditing(const core::Session& session) {
    // A row from the library's list lacks the long texts, so the looked-up record is preferred;
    // the given copy serves only when the lookup finds none.
    draft_.replace(lookup_(session.id).value_or(session));
    draft_.setIsNew(false);
    setRoute(route::Editor{});
}

void Navigator::cancelEditing() {
    if (draft_.isNew())
        setRoute(route::Sessions{});
    else
        setRoute(pageOf(draft_.session()));
}

} // namespace velmo::app
