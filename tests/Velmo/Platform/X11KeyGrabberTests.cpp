/*
 * Drives X11KeyGrabber through HotkeyManager on a live X server: xdotool presses the keys, and a
 * second xcb connection checks from outside which of them are held. The fixture gives the grabber
 * to a manager whose callback appends to `delivered`, and the tests wait on that vector after each
 * press. Two parameterized suites repeat the press tests under the lock states and under both
 * kinds of auto-repeat. Lock keys, XKB options and the keyboard map belong to the server and
 * outlive a test, so whatever a test changes there has to be put back.
 */
#include "Platform/X11/X11KeyGrabber.h"
#include "Platform/X11/XkbRulesNames.h"
#include "Services/HotkeyManager.h"
#include "Velmo/HotkeyActionPrinter.h"
#include "support/EventLoopWait.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <X11/keysym.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// xkb.h names struct members "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

using namespace velmo::app;
using velmo::test::waitUntil;

namespace {

// The test server's keyboard map is Debian's default: Alt is Mod1, NumLock Mod2, Super Mod4.
constexpr quint16 alt = XCB_MOD_MASK_1;
constexpr quint16 numLock = XCB_MOD_MASK_2;
constexpr quint16 super = XCB_MOD_MASK_4;
constexpr quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | alt;
// X matches a passive grab against the exact modifier state. A grab of Ctrl+Alt+H alone would miss
// the press while NumLock is on, so a key counts as held only when it is taken under all four
// combinations of the two locks.
const std::vector<quint16> everyLock{0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock};

// False covers a program that did not start, one still running after ten seconds, a crash and a
// nonzero exit code. The exit status is tested before the code because the code means nothing
// after a crash.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

// What xdotool types for each action.
QString keysFor(HotkeyAction action) {
    // The modifiers come first and the key last, joined by plus signs: Control and Alt with XK_Up
    // give "ctrl+alt+Up".
    const HotkeyCombination keys = combination(action);
    QStringList parts;
    if (keys.has(HotkeyCombination::control)) {
        parts << QStringLiteral("ctrl");
    }
    if (keys.has(HotkeyCombination::alt)) {
        parts << QStringLiteral("alt");
    }
    if (keys.has(HotkeyCombination::shift)) {
        parts << QStringLiteral("shift");
    }
    if (keys.has(HotkeyCombination::super)) {
        parts << QStringLiteral("super");
    }
    // `at` throws for a keysym that is not in this table, so an action bound to another key needs
    // an entry here before these tests can type it.
    const std::map<quint32, const char*> names{
        {XK_Up, "Up"},         {XK_Down, "Down"},   {XK_Left, "Left"}, {XK_Right, "Right"},
        {XK_Return, "Return"}, {XK_space, "space"}, {XK_h, "h"},       {XK_BackSpace, "BackSpace"},
    };
    parts << QString::fromLatin1(names.at(keys.keysym));
    return parts.join(u'+');
}

// Another client of the same X server, with a connection of its own.
class OtherClient {
public:
    // A null display name makes xcb use DISPLAY, the server that the application is on too. The
    // connection must be a separate one: X refuses a grab only when a different client holds the
    // key, so asking over the application's own connection would show no conflict.
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // The first keycode that carries the keysym unshifted in the server's current map.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const {
        // The symbols are allocated anew on each call, so the answer follows a map that changed
        // since the last one. Zero stands for "not found", which no real key can clash with, since
        // X keycodes start at 8.
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_keycode_t found = 0;
        // The counter is an int because keycodes are 8 bits wide: with a maximum of 255, an
        // xcb_keycode_t would wrap to 0 and never pass the end.
        for (int code = setup->min_keycode; code <= setup->max_keycode && found == 0; ++code) {
            if (xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(code), 0) == keysym) {
                found = static_cast<xcb_keycode_t>(code);
            }
        }
        xcb_key_symbols_free(symbols);
        return found;
    }

    // Grabs the key under each lock variant; true when the server granted every one. What was
    // granted stays held until `ungrab`.
    bool grab(xcb_keysym_t keysym, quint16 modifiers, const std::vector<quint16>& locks = everyLock) {
        const xcb_keycode_t code = keycode(keysym);
        bool granted = code != 0;
        for (const quint16 lock : locks) {
            // The checked request waits for the server's verdict, so the result is settled when
            // this returns. A refused variant does not stop the loop; the remaining ones are still
            // tried and kept if granted. The error is the caller's to free.
            if (xcb_generic_error_t* error = xcb_request_check(
                    connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers | lock, code,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))) {
                granted = false;
                std::free(error);
            }
        }
        return granted;
    }
    void ungrabAll() {
        // Any key with any modifiers releases every grab this connection has on the root window,
        // not just the latest. The request has no reply to wait for, so the flush is what gets it
        // out of xcb's buffer.
        xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
        xcb_flush(connection_);
    }
    // Whether this client could take the key now (it lets go again at once).
    bool canGrab(xcb_keysym_t keysym, quint16 modifiers) {
        // All four lock variants must be free for a yes; one that is still held gives false. The
        // release afterwards also drops keys taken earlier with `grab`, so a test that wants to
        // keep those must not call this in between.
        const bool granted = grab(keysym, modifiers);
        ungrabAll();
        return granted;
    }

    // The pointer reply also carries the modifier state. Only the two lock bits are kept, so
    // NumLock together with a held Ctrl reads as `numLock` alone. Without a reply the answer is 0,
    // the same as no locks.
    quint16 lockState() const {
        auto* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        const quint16 mask = reply != nullptr ? reply->mask : 0;
        std::free(reply);
        return mask & (XCB_MOD_MASK_LOCK | numLock);
    }

    QByteArray rulesNames() const {
        const char name[] = "_XKB_RULES_NAMES";
        // The 1 asks only for an atom that already exists, so the query does not create the name
        // on the server. The length leaves out the literal's closing NUL.
        auto* atom = xcb_intern_atom_reply(connection_,
                                           xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr);
        QByteArray value;
        if (atom != nullptr) {
            // The limit of 1024 counts 32-bit units, so up to 4096 bytes come back.
            auto* property = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, atom->atom, XCB_ATOM_STRING, 0, 1024),
                nullptr);
            if (property != nullptr) {
                // The length is passed along because NULs separate the fields inside the value.
                // QByteArray takes a copy, which lets the reply be freed right after.
                value = QByteArray(static_cast<const char*>(xcb_get_property_value(property)),
                                   xcb_get_property_value_length(property));
                std::free(property);
            }
            std::free(atom);
        }
        return value;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Sees the key events on the root window before the grabber does, and lets them pass.
class RootKeyWatcher final : public QAbstractNativeEventFilter {
public:
    // Qt runs the native filter installed last before the others, so a watcher has to be built
    // after the grabber to see its events first.
    RootKeyWatcher() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~RootKeyWatcher() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events that a client sent with SendEvent; without the mask those
        // would match neither type.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            ++presses[reinterpret_cast<const xcb_key_press_event_t*>(event)->detail];
        } else if (type == XCB_KEY_RELEASE) {
            ++releases[reinterpret_cast<const xcb_key_release_event_t*>(event)->detail];
        }
        return false;
    }

    // Both counters are keyed by keycode. Reading one with [] before any event creates it as 0, so
    // a test can poll a key that has not been seen yet.
    std::map<xcb_keycode_t, int> presses;
    std::map<xcb_keycode_t, int> releases;
};

// XKB's per-client flags hold for one connection, so they have to be set on Qt's own, where the
// grabbed keys arrive, and not on that of OtherClient.
xcb_connection_t* applicationConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

class X11KeyGrabberTest : public testing::Test {
protected:
    void SetUp() override {
        // Any other Qt platform fails the test instead of skipping it.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        auto grabber = X11KeyGrabber::forApplication();
        ASSERT_TRUE(grabber);
        manager = std::make_unique<HotkeyManager>(std::move(grabber));
        manager->setOnAction([this](HotkeyAction action) {
            delivered.push_back(action);
            // Once false it stays false, so one check at the end covers every delivery.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
    }

    void TearDown() override {
        // The callback writes to `delivered`, which is declared after `manager` and would
        // therefore be destroyed before it. Resetting the manager here ends the callback while the
        // vector still exists. The locks are then cleared, so the next test starts with none.
        manager.reset();
        setLocks(0);
    }

    static QList<HotkeyAction> everyAction() { return moveActions() + liveActions(); }

    void registerAll() {
        // `registerActions` answers with the actions it could not register, so an empty list is
        // success. A failed assertion returns from this helper only; callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(manager->registerActions(everyAction()), QList<HotkeyAction>{})
            << "another client of the test server (its window manager's key bindings?) holds these keys";
    }

    // Types each action's keys and waits for it to arrive, in order.
    void pressEach(const QList<HotkeyAction>& actions) {
        for (const HotkeyAction action : actions) {
            // The size is taken before the press, so an action that arrives while xdotool is still
            // finishing counts too. Waiting for each one before typing the next keeps the order of
            // `delivered` predictable.
            const std::size_t before = delivered.size();
            ASSERT_TRUE(xdotool({QStringLiteral("key"), keysFor(action)})) << keysFor(action).toStdString();
            ASSERT_TRUE(waitUntil([&] { return delivered.size() > before; }, 5000))
                << keysFor(action).toStdString() << " did not arrive";
            EXPECT_EQ(delivered.back(), action) << keysFor(action).toStdString();
        }
    }

    // Each action once, then one more press: a repeat of any earlier one would have come first.
    void expectEachOnce(const QList<HotkeyAction>& actions) {
        // For {toggleHidden, answer} the keys typed are toggleHidden, answer, toggleHidden, and
        // exactly those three must be in the vector. A doubled answer would land before the last
        // one and make it four. The list must not be empty, as its front is read.
        delivered.clear();
        pressEach(actions + QList<HotkeyAction>{actions.front()});
        std::vector<HotkeyAction> expected(actions.begin(), actions.end());
        expected.push_back(actions.front());
        EXPECT_EQ(delivered, expected);
        EXPECT_TRUE(onMainThread);
    }

    void setLocks(quint16 locks) {
        // Lock keys toggle, so each is pressed only when its state differs from the wanted one;
        // pressing regardless would turn off a lock that is already on.
        if ((other.lockState() & XCB_MOD_MASK_LOCK) != (locks & XCB_MOD_MASK_LOCK)) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
        }
        if ((other.lockState() & numLock) != (locks & numLock)) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        }
        // `locks` may hold no bits but CapsLock and NumLock: `lockState` masks out the others, so
        // the two would never become equal and the wait would run out.
        ASSERT_TRUE(waitUntil([&] { return other.lockState() == locks; }, 5000));
    }

    OtherClient other;
    std::unique_ptr<HotkeyManager> manager;
    std::vector<HotkeyAction> delivered;
    bool onMainThread = true;
};

class X11KeyGrabberLockTest : public X11KeyGrabberTest, public testing::WithParamInterface<quint16> {};

TEST_P(X11KeyGrabberLockTest, EveryActionRegistersAndEachPressArrivesOnceOnTheMainThread) {
    // The locks are set before registering, so both the grabs and the presses happen in the state
    // under test.
    setLocks(GetParam());
    ASSERT_NO_FATAL_FAILURE(registerAll());
    expectEachOnce(everyAction());
}

INSTANTIATE_TEST_SUITE_P(Locks, X11KeyGrabberLockTest,
                         testing::Values(quint16{0}, numLock, quint16{XCB_MOD_MASK_LOCK},
                                         quint16{XCB_MOD_MASK_LOCK | numLock}),
                         [](const testing::TestParamInfo<quint16>& info) {
                             switch (info.param) {
                             // GoogleTest needs these names to be unique and made of letters and
                             // digits, so the masks are spelled out as words.
                             case 0:
                                 return "NoLocks";
                             case numLock:
                                 return "NumLock";
                             case XCB_MOD_MASK_LOCK:
                                 return "CapsLock";
                             default:
                                 return "CapsAndNumLock";
                             }
                         });

TEST_F(X11KeyGrabberTest, AKeyHeldByAnotherClientFailsOnlyItsActionAndLeavesNoPartOfItGrabbed) {
    // The other client holds Ctrl+Alt+H only without locks: the other three variants were free.
    ASSERT_TRUE(other.grab(XK_h, ctrlAlt, {0}));
    // Only the variant without locks is taken, yet the whole action must be reported as refused: a
    // hotkey that worked only with NumLock on would be no use.
    EXPECT_EQ(manager->registerActions(everyAction()), QList<HotkeyAction>{HotkeyAction::toggleHidden});
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::toggleHidden));
    // These grabs succeed only if the grabber kept none of the three variants that were free. A
    // single leftover would be refused to this client.
    EXPECT_TRUE(other.grab(XK_h, ctrlAlt, {XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock}));

    QList<HotkeyAction> fourteen = everyAction();
    fourteen.removeOne(HotkeyAction::toggleHidden);
    expectEachOnce(fourteen);
    other.ungrabAll();
}

TEST_F(X11KeyGrabberTest, UnregisteringLetsAnotherClientTakeTheKeys) {
    ASSERT_NO_FATAL_FAILURE(registerAll());
    // Three actions are enough to show that registered keys are held. After unregistering, the
    // second loop goes through every action, since one forgotten grab would keep a key from other
    // programs.
    for (const HotkeyAction action :
         {HotkeyAction::answer, HotkeyAction::attachScreen, HotkeyAction::moveUp}) {
        const HotkeyCombination keys = combination(action);
        // Control and Alt are taken as part of every action's keys, and only Shift and Super are
        // looked up. An action without Ctrl+Alt would be probed under the wrong modifiers.
        const quint16 modifiers = ctrlAlt | (keys.has(HotkeyCombination::shift) ? XCB_MOD_MASK_SHIFT : 0) |
                                  (keys.has(HotkeyCombination::super) ? super : 0);
        EXPECT_FALSE(other.canGrab(keys.keysym, modifiers)) << keysFor(action).toStdString();
    }
    manager->unregisterActions(everyAction());
    for (const HotkeyAction action : everyAction()) {
        const HotkeyCombination keys = combination(action);
        const quint16 modifiers = ctrlAlt | (keys.has(HotkeyCombination::shift) ? XCB_MOD_MASK_SHIFT : 0) |
                                  (keys.has(HotkeyCombination::super) ? super : 0);
        EXPECT_TRUE(other.canGrab(keys.keysym, modifiers)) << keysFor(action).toStdString();
    }
}

} // namespace

namespace {

// Turns XKB's detectable auto-repeat on or off for the application's connection and answers
// whether the server now has it that way.
bool setDetectableAutoRepeat(bool on) {
    // By default the server reports a held key as release and press pairs. With this flag it sends
    // further presses only, and one release when the key really goes up.
    xcb_connection_t* connection = applicationConnection();
    const quint32 flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    auto* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr);
    // The flags the server reports back decide, not the request: a server that does not support
    // the flag leaves it clear, and turning it on then gives false. So does a missing reply.
    const bool applied = reply != nullptr && ((reply->value & flag) != 0) == on;
    std::free(reply);
    return applied;
}

class X11KeyGrabberRepeatTest : public X11KeyGrabberTest, public testing::WithParamInterface<bool> {};

TEST_P(X11KeyGrabberRepeatTest, AHeldKeyDoesNotRepeatItsAction) {
    ASSERT_TRUE(setDetectableAutoRepeat(GetParam()));
    ASSERT_NO_FATAL_FAILURE(registerAll());
    RootKeyWatcher watcher;
    const xcb_keycode_t up = other.keycode(XK_Up);
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+Up")}));
    // The server repeats the held key: its first press and at least three repeats arrive.
    const bool repeated = waitUntil([&] { return watcher.presses[up] >= 4; }, 10000);
    // The key goes up before `repeated` is checked. Asserting first would leave the test on a
    // timeout with Ctrl+Alt+Up still held down for the tests that follow.
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+Up")}));
    ASSERT_TRUE(repeated);
    // Four presses without detectable repeat bring four releases: one before each of the three
    // repeats and one for the real keyup. With it only the last is sent. Waiting for them makes
    // sure the whole series has come in before the next key.
    ASSERT_TRUE(waitUntil([&] { return watcher.releases[up] >= (GetParam() ? 1 : 4); }, 5000));

    // The answer key closes the series. A repeat that had been taken for a new press would show up
    // as another scrollUp in front of it.
    pressEach({HotkeyAction::answer});
    EXPECT_EQ(delivered, (std::vector<HotkeyAction>{HotkeyAction::scrollUp, HotkeyAction::answer}));
}

INSTANTIATE_TEST_SUITE_P(AutoRepeat, X11KeyGrabberRepeatTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Detectable" : "ReleaseAndPress";
                         });

} // namespace

namespace {

// Sets the XKB options of the test server and waits until the root property tells of them.
bool setXkbOptions(OtherClient& client, const QString& options) {
    // `setxkbmap` adds options to those already set; the empty one in front clears them first, so
    // the result does not depend on earlier tests.
    if (!run(QStringLiteral("setxkbmap"),
             {QStringLiteral("-option"), QString(), QStringLiteral("-option"), options})) {
        return false;
    }
    // Empty parts are skipped so that an empty string gives an empty list and not a list with one
    // empty entry, which the parsed options would never equal.
    const QStringList expected = options.split(u',', Qt::SkipEmptyParts);
    return waitUntil([&] { return XkbRulesNames::parse(client.rulesNames()).options == expected; }, 5000);
}

TEST_F(X11KeyGrabberTest, WhileCtrlAltBackSpaceEndsTheServerItsActionsAreRefusedAndNotGrabbed) {
    ASSERT_TRUE(setXkbOptions(other, QStringLiteral("terminate:ctrl_alt_bksp")));
    // The outcome is stored here and checked only after the option is gone. An assertion that
    // failed in between would leave the server with the option set.
    const QList<HotkeyAction> refused = manager->registerActions(everyAction());
    // The second client can take both keys under every lock variant only if the refused actions
    // left no grab behind.
    const bool backSpaceFree =
        other.canGrab(XK_BackSpace, ctrlAlt) && other.canGrab(XK_BackSpace, ctrlAlt | XCB_MOD_MASK_SHIFT);
    // The keys are never pressed here: with this option they would end the test server.
    ASSERT_TRUE(setXkbOptions(other, QString()));
    EXPECT_EQ(refused, (QList<HotkeyAction>{HotkeyAction::clearAnswers, HotkeyAction::clearTranscript}));
    EXPECT_TRUE(backSpaceFree);

    // Only the two refused actions are left out. The rest were registered while the option was set
    // and must still arrive after it was removed.
    QList<HotkeyAction> others = everyAction();
    others.removeOne(HotkeyAction::clearAnswers);
    others.removeOne(HotkeyAction::clearTranscript);
    expectEachOnce(others);
}

TEST_F(X11KeyGrabberTest, GrabsFollowTheKeysWhenTheKeyboardMapChanges) {
    ASSERT_NO_FATAL_FAILURE(registerAll());
    // The keycode is noted before the switch, because `keycode` looks in the current map and would
    // afterwards answer with the new key.
    const xcb_keycode_t qwertyH = other.keycode(XK_h);
    // Dvorak puts H on another key: the new one is grabbed and the old one let go.
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us"), QStringLiteral("dvorak")}));
    const bool moved = waitUntil([&] { return other.keycode(XK_h) != qwertyH; }, 5000);
    // `canGrab` finds H through the new map, so a refusal means the grabber already holds the new
    // key. It is polled because the grabber can only follow once it has learned of the change.
    const bool grabbedAgain = moved && waitUntil([&] { return !other.canGrab(XK_h, ctrlAlt); }, 5000);
    // Without the new grab the presses would only time out, so they are skipped. A failure within
    // the helper does not leave this test, so the map is still put back below, before the two
    // results are checked.
    if (grabbedAgain) {
        expectEachOnce({HotkeyAction::toggleHidden, HotkeyAction::answer});
    }
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
    EXPECT_TRUE(moved);
    EXPECT_TRUE(grabbedAgain);
}

} // namespace
