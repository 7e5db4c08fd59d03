#pragma once

#include "Overlay/OverlayDesktop.h"
#include "Platform/X11/X11PointerReader.h"

class QScreen;

namespace velmo::app {

// The desktop of the running application: Qt's screens and, on X11, the pointer as the server
// reports it (Qt's own idea of the buttons only covers presses on our windows), read one tick
// ahead so that a check never waits for the server.
class SystemOverlayDesktop : public OverlayDesktop {
    Q_OBJECT

public:
    explicit SystemOverlayDesktop(QObject* parent = nullptr);

    QList<Screen> screens() const override;
    int primaryScreen() const override;
    Pointer pointer() const override;
    bool floats() const override;

private:
    void follow(QScreen* screen);

    mutable X11PointerReader pointerReader_;
};

} // namespace velmo::app
