#pragma once

#include "Platform/X11/KeyRepeatFilter.h"
#include "Services/GlobalKeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace velmo::app {

// Global shortcuts on an X server: passive key grabs on the root windows, made on the
// application's own X connection so that the presses arrive through Qt's event loop, where a
// native event filter takes them.
//
// A combination is grabbed for every keycode that carries its keysym unshifted, and for each
// state of CapsLock and NumLock, with the modifier bits the server's modifier mapping gives Alt,
// Super and NumLock. A grab the server refuses for any of these (another client holds it) is
// undone entirely. When the keyboard mapping changes every combination is grabbed again from the
// new mapping. Ctrl+Alt+BackSpace combinations are refused while the server's XKB options make
// that key end the server.
//
// Threading: main thread only; the filter runs there too, in Qt's event dispatch, so the press
// handler is called on the main thread. The application object, whose connection this uses,
// outlives the grabber.
class X11KeyGrabber final : public GlobalKeyGrabber, public QAbstractNativeEventFilter {
public:
    // On the X connection of the running application; nothing when it runs on no X server.
    static std::unique_ptr<X11KeyGrabber> forApplication();

    explicit X11KeyGrabber(xcb_connection_t* connection);
    ~X11KeyGrabber() override;
    X11KeyGrabber(const X11KeyGrabber&) = delete;
    X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

    void setPressHandler(PressHandler handler) override;
    bool grab(quint32 id, const HotkeyCombination& combination) override;
    void release(quint32 id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        HotkeyCombination combination;
        // What the server holds for it; empty while nothing is held.
        std::vector<xcb_keycode_t> keycodes;
        quint16 modifiers = 0;
        // The lock states grabbed beside `modifiers`.
        std::vector<quint16> locks;
    };

    void readKeyboard();
    bool grabAtServer(Grab& grab);
    void ungrabAtServer(Grab& grab);
    void grabAgain();
    bool zapKeyEnabled();
    std::vector<quint16> lockVariants() const;
    bool takePress(const xcb_key_press_event_t& event);
    bool isRoot(xcb_window_t window) const;

    xcb_connection_t* connection_;
    std::vector<xcb_window_t> roots_;
    xcb_keycode_t minKeycode_ = 0;
    xcb_keycode_t maxKeycode_ = 0;
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols_;
    quint16 altMask_ = 0;
    quint16 superMask_ = 0;
    quint16 numLockMask_ = 0;
    // 0 when the server has no XKB.
    quint8 xkbFirstEvent_ = 0;
    std::map<quint32, Grab> grabs_;
    KeyRepeatFilter repeats_;
    PressHandler onPress_;
};

} // namespace velmo::app
