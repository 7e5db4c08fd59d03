#pragma once

#include <QString>
#include <variant>

namespace velmo::app {

// The page the main window shows.
namespace route {
// The connect step that checks permissions and starts that session.
struct Connect {
    QString sessionID;
    bool operator==(const Connect&) const = default;
};
// The review of that session: notes, transcript, answers, details.
struct Review {
    QString sessionID;
    bool operator==(const Review&) const = default;
};
struct Sessions {
    bool operator==(const Sessions&) const = default;
};
// The session editor, working on the model's draft.
struct Editor {
    bool operator==(const Editor&) const = default;
};
struct Backgrounds {
    bool operator==(const Backgrounds&) const = default;
};
struct Settings {
    bool operator==(const Settings&) const = default;
};
} // namespace route

using AppRoute = std::variant<route::Connect, route::Review, route::Sessions, route::Editor,
                              route::Backgrounds, route::Settings>;

} // namespace velmo::app
