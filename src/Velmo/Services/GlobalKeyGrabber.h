#pragma once

#include "Services/HotkeyCombination.h"

#include <QtGlobal>
#include <functional>

namespace velmo::app {

// Takes key combinations for the whole desktop: while one is grabbed, its presses come to this
// process whichever application is in front. Each grab carries an id that its presses report.
//
// Threading: `grab`, `release` and `setPressHandler` run on the main thread. The press handler
// runs on the thread that reads the desktop's input, once per press (held keys do not repeat);
// it answers whether the press was taken, and a press it declines goes on to the rest of the
// application.
class GlobalKeyGrabber {
public:
    using PressHandler = std::function<bool(quint32 id)>;

    virtual ~GlobalKeyGrabber() = default;

    virtual void setPressHandler(PressHandler handler) = 0;
    // False when the desktop refuses the combination: another client holds it, it would do
    // something else (a key that ends the session), or the desktop has no global grabs. Nothing
    // is held for `id` then. An id is grabbed at most once.
    virtual bool grab(quint32 id, const HotkeyCombination& combination) = 0;
    // Lets go of the combination grabbed under `id`; nothing when none is.
    virtual void release(quint32 id) = 0;
};

} // namespace velmo::app
