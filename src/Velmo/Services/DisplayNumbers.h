#pragma once

#include <QtGlobal>

class QScreen;

namespace velmo::app {

// Numbers for screens, the way a display number names a display: a screen keeps its number for
// the life of the process, also when it is unplugged and plugged in again, and the number of a
// screen that is gone matches no screen. Screens are told apart by their output name. Any thread.
class DisplayNumbers {
public:
    DisplayNumbers() = delete;

    static quint32 of(const QScreen& screen);
    // The connected screen with that number, else null. Main thread.
    static QScreen* screen(quint32 number);
};

} // namespace velmo::app
