#pragma once

#include "App/MenuItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo::app {

// The tray menu, laid out afresh from the state of the moment.
class StatusMenu {
public:
    struct Live {
        QString displayTitle;
        double elapsed = 0;
        bool overlayHidden = false;
    };
    struct State {
        std::optional<Live> live;
        bool hideFromScreenShare = false;
        bool detectMeetings = false;
    };

    static QList<MenuItem> items(const State& state);
    // "Live: Weekly sync · 1:15"
    static QString liveLine(const Live& live);
};

} // namespace velmo::app
