#pragma once

#include "Overlay/MenuButton.h"

#include <functional>

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

// The ellipsis button of the overlay toolbar with every setting the user may change during a
// session. "Session": answer text size, theme, overlay opacity, the spoken language, automatic
// answers, the transcript, and the session's own answer format, length, tone and STAR switch
// (written into the live session record, not the defaults for new sessions). "App": the main
// window, the next screen (with two screens or more), screen-share hiding (shown, but not
// available on this system), zoom and the global shortcuts.
class MoreMenu : public MenuButton {
    Q_OBJECT

public:
    MoreMenu(core::LiveSession& live, OverlayContext& context, QWidget* parent = nullptr);

protected:
    void fill(QMenu& menu) override;

private:
    void fillSession(QMenu& menu);
    void fillApp(QMenu& menu);
    void fillAnswerPreferences(QMenu& menu);
    // A checkable entry showing `isOn` that calls `change` with the new state.
    QAction* toggle(QMenu& menu, const QString& title, bool isOn, std::function<void(bool)> change);
    // An entry that calls `choose`.
    QAction* command(QMenu& menu, const QString& title, std::function<void()> choose);
    // One checkable entry per title, the one at `current` checked, choosing `choose(index)`.
    void choices(QMenu& menu, const QStringList& titles, qsizetype current,
                 std::function<void(qsizetype)> choose);

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
};

} // namespace velmo::app
