#pragma once

#include "Model/AppRoute.h"

#include <Models/AnswerLength.h>
#include <Models/Session.h>
#include <Models/SessionKind.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velmo::core {
class AppSettings;
class Clock;
} // namespace velmo::core

namespace velmo::app {

class SessionDraft;

// The page the main window shows, and the way into and out of the editor. Main thread only.
class Navigator final : public QObject {
    Q_OBJECT

public:
    // The freshest record of a session: the live copy while it runs, else the stored one.
    using SessionLookup = std::function<std::optional<core::Session>(const QString& sessionID)>;

    Navigator(SessionDraft& draft, SessionLookup lookup, core::AppSettings& settings,
              const core::Clock& clock, QObject* parent = nullptr);

    const AppRoute& route() const { return route_; }
    void setRoute(AppRoute route);
    // The page of the session: its connect step before it ran, else its review.
    static AppRoute pageOf(const core::Session& session);
    void open(const core::Session& session);

    // A new session of the preferences' defaults, not stored yet.
    core::Session freshSession(core::SessionKind kind, const QString& title) const;
    void beginNewSession(core::SessionKind kind, const QString& title);
    void beginEditing(const core::Session& session);
    void cancelEditing();

signals:
    void routeChanged();

private:
    SessionDraft& draft_;
    SessionLookup lookup_;
    core::AppSettings& settings_;
    const core::Clock& clock_;
    AppRoute route_ = route::Sessions{};
};

} // namespace velmo::app
