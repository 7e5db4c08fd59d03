/*
 * Turns hotkey combinations into key grabs on the root windows, and the resulting X events into
 * calls of the press handler. readKeyboard() finds the modifier bits, grabAtServer() sends grabs
 * with them, and grabs_ remembers what was sent so that takePress() can match events and
 * ungrabAtServer() can undo it. Qt's event dispatch enters through nativeEventFilter(), which also
 * renews the grabs when the keyboard changes. The keyboard must be read before grabbing, because
 * Alt and Super combinations fail while their masks are 0.
 */
#include "Platform/X11/X11KeyGrabber.h"

#include "Platform/X11/XkbRulesNames.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

// xkb.h names struct members "explicit", which C++ reserves; clang warns of the macro.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace velmo::app {

namespace {

template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

constexpr std::array<xcb_keysym_t, 4> altKeysyms{XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R};
constexpr std::array<xcb_keysym_t, 2> superKeysyms{XK_Super_L, XK_Super_R};
// The eight modifier bits of a key event's state (Shift, Lock, Control, Mod1 to Mod5); the bits
// above them are mouse buttons.
constexpr quint16 modifierBits = 0xff;
// Bits 0 to 2 have fixed meanings (Shift, Lock, Control); what bits 3 to 7 mean depends on the
// server's modifier mapping.
constexpr int firstVariableModifier = 3;
constexpr int modifierCount = 8;
constexpr char rulesProperty[] = "_XKB_RULES_NAMES";

template <std::size_t N> bool isOneOf(xcb_keysym_t keysym, const std::array<xcb_keysym_t, N>& keysyms) {
    return std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end();
}

} // namespace

std::unique_ptr<X11KeyGrabber> X11KeyGrabber::forApplication() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return nullptr;
    }
    return std::make_unique<X11KeyGrabber>(x11->connection());
}

X11KeyGrabber::X11KeyGrabber(xcb_connection_t* connection)
    : connection_(connection), symbols_(nullptr, &xcb_key_symbols_free) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    minKeycode_ = setup->min_keycode;
    maxKeycode_ = setup->max_keycode;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
        roots_.push_back(screens.data->root);
    }
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &xcb_xkb_id);
    if (xkb != nullptr && xkb->present != 0) {
        xkbFirstEvent_ = xkb->first_event;
        // Held keys then repeat as presses alone. Where the server declines, KeyRepeatFilter
        // still pairs each repeat's release with its press.
        std::free(xcb_xkb_use_extension_reply(
            connection_, xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
            nullptr));
        std::free(xcb_xkb_per_client_flags_reply(
            connection_,
            xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    readKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabber::~X11KeyGrabber() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (auto& [id, grab] : grabs_) {
        ungrabAtServer(grab);
    }
    xcb_flush(connection_);
}

void X11KeyGrabber::setPressHandler(PressHandler handler) {
    onPress_ = std::move(handler);
}

bool X11KeyGrabber::grab(quint32 id, const HotkeyCombination& combination) {
    // An id holds one combination. The old one is given up first, so a failed grab leaves the id
    // with none.
    release(id);
    // With this XKB option the server ends itself on Ctrl+Alt+BackSpace before any grab sees it.
    if (combination.keysym == XK_BackSpace && combination.has(HotkeyCombination::control) &&
        combination.has(HotkeyCombination::alt) && zapKeyEnabled()) {
        return false;
    }
    Grab grab{combination, {}, 0, {}};
    if (!grabAtServer(grab)) {
        return false;
    }
    grabs_.emplace(id, std::move(grab));
    return true;
}

void X11KeyGrabber::release(quint32 id) {
    const auto found = grabs_.find(id);
    if (found == grabs_.end()) {
        return;
    }
    ungrabAtServer(found->second);
    xcb_flush(connection_);
    grabs_.erase(found);
    // Without grabs the releases of keys still down no longer arrive here, and a key left in the
    // filter as held would have its next press taken for a repeat.
    if (grabs_.empty()) {
        repeats_.reset();
    }
}

void X11KeyGrabber::readKeyboard() {
    // The symbol table caches the keyboard mapping, so a changed mapping needs a new table.
    symbols_.reset(xcb_key_symbols_alloc(connection_));
    altMask_ = 0;
    superMask_ = 0;
    numLockMask_ = 0;
    const auto mapping =
        owned(xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!mapping || !symbols_) {
        return;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The reply is a table with perModifier keycodes for each modifier. With perModifier 4, slot 1
    // of Mod1 (modifier 3) is keycodes[3 * 4 + 1], entry 13, and its bit is 1 << 3 = 8.
    for (int modifier = firstVariableModifier; modifier < modifierCount; ++modifier) {
        const auto bit = static_cast<quint16>(1u << modifier);
        for (int slot = 0; slot < perModifier; ++slot) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
            if (keycode == 0) {
                continue;
            }
            // Columns 0 to 3 are the plain and shifted keysyms of the first two groups, so a
            // modifier is found on the shifted level as well. The first match wins: with Alt on
            // Mod1 and Meta on Mod4, altMask_ stays 8.
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_.get(), keycode, column);
                if (altMask_ == 0 && isOneOf(keysym, altKeysyms)) {
                    altMask_ = bit;
                } else if (superMask_ == 0 && isOneOf(keysym, superKeysyms)) {
                    superMask_ = bit;
                } else if (numLockMask_ == 0 && keysym == XK_Num_Lock) {
                    numLockMask_ = bit;
                }
            }
        }
    }
}

// A passive grab matches the modifier state exactly, so each lock state needs a grab of its own.
// With NumLock on Mod2 (0x10) the variants are 0, 0x02, 0x10 and 0x12; without a NumLock modifier
// just the first two.
std::vector<quint16> X11KeyGrabber::lockVariants() const {
    std::vector<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLockMask_ != 0) {
        variants.push_back(numLockMask_);
        variants.push_back(static_cast<quint16>(XCB_MOD_MASK_LOCK | numLockMask_));
    }
    return variants;
}

bool X11KeyGrabber::grabAtServer(Grab& grab) {
    const HotkeyCombination& keys = grab.combination;
    quint16 modifiers = 0;
    if (keys.has(HotkeyCombination::control)) {
        modifiers |= XCB_MOD_MASK_CONTROL;
    }
    if (keys.has(HotkeyCombination::shift)) {
        modifiers |= XCB_MOD_MASK_SHIFT;
    }
    if (keys.has(HotkeyCombination::alt)) {
        // Going on without the bit would grab the key for a combination lacking Alt.
        if (altMask_ == 0) {
            return false;
        }
        modifiers |= altMask_;
    }
    if (keys.has(HotkeyCombination::super)) {
        if (superMask_ == 0) {
            return false;
        }
        modifiers |= superMask_;
    }
    std::vector<xcb_keycode_t> keycodes;
    // The counter is an int because an 8-bit keycode would wrap from 255 to 0 and never pass a
    // maxKeycode_ of 255. Several keys may carry the keysym, and each is grabbed.
    for (int keycode = minKeycode_; symbols_ && keycode <= maxKeycode_; ++keycode) {
        if (xcb_key_symbols_get_keysym(symbols_.get(), static_cast<xcb_keycode_t>(keycode), 0) ==
            keys.keysym) {
            keycodes.push_back(static_cast<xcb_keycode_t>(keycode));
        }
    }
    if (keycodes.empty()) {
        return false;
    }
    // Filled in before the requests, since ungrabAtServer() works from these fields if one is
    // refused.
    grab.keycodes = keycodes;
    grab.modifiers = modifiers;
    grab.locks = lockVariants();
    std::vector<xcb_void_cookie_t> requests;
    for (const xcb_window_t root : roots_) {
        for (const xcb_keycode_t keycode : grab.keycodes) {
            for (const quint16 lock : grab.locks) {
                // With owner_events 0 the presses are reported on the root even when one of our
                // windows has the focus, which the isRoot() test in takePress() relies on.
                requests.push_back(xcb_grab_key_checked(connection_, 0, root, modifiers | lock, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    // The requests are all sent before the first check, so the waits overlap instead of costing a
    // round trip each. The loop runs on after a refusal to collect and free the remaining errors.
    bool refused = false;
    for (const xcb_void_cookie_t request : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, request)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        ungrabAtServer(grab);
        xcb_flush(connection_);
        return false;
    }
    return true;
}

// Uses the values stored at grab time, not the current masks, so it still fits after the mapping
// changed. The cleared keycodes keep takePress() from matching the entry.
void X11KeyGrabber::ungrabAtServer(Grab& grab) {
    for (const xcb_window_t root : roots_) {
        for (const xcb_keycode_t keycode : grab.keycodes) {
            for (const quint16 lock : grab.locks) {
                xcb_ungrab_key(connection_, keycode, root, grab.modifiers | lock);
            }
        }
    }
    grab.keycodes.clear();
}

// A combination that cannot be grabbed under the new mapping stays in grabs_ without keycodes and
// is tried again at the next change.
void X11KeyGrabber::grabAgain() {
    readKeyboard();
    for (auto& [id, grab] : grabs_) {
        ungrabAtServer(grab);
        grabAtServer(grab);
    }
    xcb_flush(connection_);
}

// Answers false when the property cannot be read, so the grab then goes ahead. The length 1024
// counts 4-byte units, which allows 4096 bytes.
bool X11KeyGrabber::zapKeyEnabled() {
    const auto atom = owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, std::strlen(rulesProperty), rulesProperty), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE || roots_.empty()) {
        return false;
    }
    const auto property = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, roots_.front(), atom->atom, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!property) {
        return false;
    }
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(property.get())),
                           xcb_get_property_value_length(property.get()));
    return XkbRulesNames::parse(value).terminatesOnCtrlAltBackspace();
}

bool X11KeyGrabber::isRoot(xcb_window_t window) const {
    return std::find(roots_.begin(), roots_.end(), window) != roots_.end();
}

bool X11KeyGrabber::takePress(const xcb_key_press_event_t& event) {
    if (!isRoot(event.event)) {
        return false;
    }
    // Lock states and mouse buttons are dropped before comparing. With Alt on Mod1 and NumLock on
    // Mod2, Ctrl+Alt arrives as 0x1c (0x04 + 0x08 + 0x10) and becomes 0x0c, the stored modifiers.
    const auto modifiers =
        static_cast<quint16>(event.state & modifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask_));
    for (const auto& [id, grab] : grabs_) {
        if (grab.modifiers != modifiers ||
            std::find(grab.keycodes.begin(), grab.keycodes.end(), event.detail) == grab.keycodes.end()) {
            continue;
        }
        // A repeat is consumed here, so neither the handler nor Qt sees it.
        if (!repeats_.press(event.detail, event.time)) {
            return true;
        }
        return onPress_ && onPress_(id);
    }
    return false;
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Events another client made up with SendEvent carry the high bit; no grab produced them.
    const bool synthetic = (event->response_type & 0x80) != 0;
    const quint8 type = event->response_type & 0x7f;
    switch (type) {
    case XCB_KEY_PRESS:
        return !synthetic && takePress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
    case XCB_KEY_RELEASE: {
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
        // Recorded without comparing modifiers, since Ctrl or Alt may be let go before the key.
        if (!synthetic && isRoot(release->event)) {
            repeats_.release(release->detail, release->time);
        }
        return false;
    }
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request != XCB_MAPPING_POINTER) {
            grabAgain();
        }
        return false;
    default:
        // Type 0 marks an error in XCB, so the test for 0 keeps errors from passing as XKB events
        // on a server without XKB.
        if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
            // Every XKB event carries its own kind in the second byte.
            const quint8 kind = reinterpret_cast<const quint8*>(event)[1];
            if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) {
                grabAgain();
            }
        }
        return false;
    }
}

} // namespace velmo::app
