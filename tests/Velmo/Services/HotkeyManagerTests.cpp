/*
 * Tests the hotkey manager against a fake key grabber, so no real global shortcut is taken. The
 * grabber writes grabs and releases into a FakeDesktop that the test shares, and keeps the
 * manager's press handler there so that a test can press a key by its id, which is the action's
 * raw value. The handler answers a press at once with true or false, while the action reaches the
 * callback later through the event loop. Tests therefore wait with waitUntil before they look at
 * what was delivered.
 */
#include "Services/HotkeyManager.h"
#include "Velmo/HotkeyActionPrinter.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

using namespace velmo::app;
using velmo::test::waitUntil;

namespace {

// What a fake desktop holds, kept apart from the grabber so that a test can look at it after
// the manager (which owns the grabber) is gone.
struct FakeDesktop {
    std::map<quint32, HotkeyCombination> held;
    std::set<quint32> refused;
    // Counts refused attempts too, whereas held has just the grabs that were granted.
    std::vector<quint32> grabCalls;
    std::vector<quint32> releaseCalls;
    GlobalKeyGrabber::PressHandler handler;

    // With no handler set, the press is declined instead of calling an empty function, which would
    // throw.
    bool press(quint32 id) const { return handler && handler(id); }
};

class FakeKeyGrabber final : public GlobalKeyGrabber {
public:
    explicit FakeKeyGrabber(std::shared_ptr<FakeDesktop> desktop) : desktop_(std::move(desktop)) {}

    void setPressHandler(PressHandler handler) override { desktop_->handler = std::move(handler); }
    bool grab(quint32 id, const HotkeyCombination& combination) override {
        desktop_->grabCalls.push_back(id);
        if (desktop_->refused.contains(id)) {
            return false;
        }
        desktop_->held[id] = combination;
        return true;
    }
    void release(quint32 id) override {
        desktop_->releaseCalls.push_back(id);
        desktop_->held.erase(id);
    }

private:
    std::shared_ptr<FakeDesktop> desktop_;
};

QList<HotkeyAction> everyAction() {
    return moveActions() + liveActions();
}

class HotkeyManagerTest : public testing::Test {
protected:
    HotkeyManagerTest() {
        manager = std::make_unique<HotkeyManager>(std::make_unique<FakeKeyGrabber>(grabber));
        manager->setOnAction([this](HotkeyAction action) {
            delivered.push_back(action);
            // Once a delivery arrives on another thread this stays false, so one check at the end
            // covers the earlier deliveries as well.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
    }

    std::shared_ptr<FakeDesktop> grabber = std::make_shared<FakeDesktop>();
    std::unique_ptr<HotkeyManager> manager;
    std::vector<HotkeyAction> delivered;
    bool onMainThread = true;
};

TEST_F(HotkeyManagerTest, RegistersEachActionOnceWithItsKeysUnderItsRawValue) {
    EXPECT_TRUE(manager->registerActions(everyAction()).isEmpty());
    ASSERT_EQ(grabber->held.size(), 15u);
    for (const HotkeyAction action : everyAction()) {
        EXPECT_EQ(grabber->held.at(rawValue(action)), combination(action));
        EXPECT_TRUE(manager->isRegistered(action));
    }
    // An action that is already registered is neither grabbed again nor reported as refused, even
    // when it is named twice in one call, so the grab count stays at 15.
    EXPECT_TRUE(manager->registerActions({HotkeyAction::answer, HotkeyAction::answer}).isEmpty());
    EXPECT_EQ(grabber->grabCalls.size(), 15u);
}

TEST_F(HotkeyManagerTest, RefusedActionsAreReportedInTheOrderGivenAndTheOthersWork) {
    grabber->refused = {rawValue(HotkeyAction::toggleHidden), rawValue(HotkeyAction::moveUp)};
    QList<HotkeyAction> reversed = everyAction();
    std::reverse(reversed.begin(), reversed.end());
    // In the reversed list toggleHidden (9) comes before moveUp (1). The refused set is sorted by
    // number, so a result taken in its order would be the other way round and fail.
    EXPECT_EQ(manager->registerActions(reversed),
              (QList<HotkeyAction>{HotkeyAction::toggleHidden, HotkeyAction::moveUp}));
    EXPECT_EQ(grabber->held.size(), 13u);
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::toggleHidden));

    // A refused action is tried again only by a later call that names it.
    grabber->refused.clear();
    EXPECT_TRUE(manager->registerActions({HotkeyAction::answer}).isEmpty());
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::toggleHidden));
    EXPECT_TRUE(manager->registerActions(everyAction()).isEmpty());
    EXPECT_TRUE(manager->isRegistered(HotkeyAction::toggleHidden));
    EXPECT_EQ(grabber->held.size(), 15u);
}

TEST_F(HotkeyManagerTest, UnregisteringReleasesOnlyWhatIsRegistered) {
    manager->unregisterActions(everyAction());
    EXPECT_TRUE(grabber->releaseCalls.empty());

    manager->registerActions({HotkeyAction::answer, HotkeyAction::scrollUp});
    manager->unregisterActions(everyAction());
    // 5 and 12 are the raw values of answer and scrollUp. The other 13 actions in the list were
    // not registered and cause no release call.
    EXPECT_EQ(grabber->releaseCalls, (std::vector<quint32>{5, 12}));
    EXPECT_FALSE(manager->isRegistered(HotkeyAction::answer));
    manager->unregisterActions(everyAction());
    EXPECT_EQ(grabber->releaseCalls.size(), 2u);

    // The owner's cycle: everything released, then registered again.
    EXPECT_TRUE(manager->registerActions(everyAction()).isEmpty());
    EXPECT_EQ(grabber->held.size(), 15u);
}

TEST_F(HotkeyManagerTest, DestroyingTheManagerReleasesItsShortcutsAndStopsTakingPresses) {
    manager->registerActions({HotkeyAction::answer, HotkeyAction::clearAnswers});
    manager.reset();
    EXPECT_TRUE(grabber->held.empty());
    EXPECT_FALSE(grabber->press(rawValue(HotkeyAction::answer)));
}

TEST_F(HotkeyManagerTest, PressesReachTheCallbackOnTheMainThreadAfterTheHandlerReturns) {
    manager->registerActions(everyAction());
    EXPECT_TRUE(grabber->press(rawValue(HotkeyAction::nextAnswer)));
    // Still empty because the handler only queues the action; the event loop has not run since the
    // press.
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered.front(), HotkeyAction::nextAnswer);

    std::thread other([&] { EXPECT_TRUE(grabber->press(rawValue(HotkeyAction::clearTranscript))); });
    // Joining first means the press has been queued before the wait starts, and the two threads do
    // not use the desktop at the same time.
    other.join();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.back(), HotkeyAction::clearTranscript);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(manager->pressed(),
              QList<HotkeyAction>({HotkeyAction::nextAnswer, HotkeyAction::clearTranscript}));
}

TEST_F(HotkeyManagerTest, UnknownIdsAreDeclined) {
    manager->registerActions(everyAction());
    // 0 and 16 lie just outside the raw values 1 to 15. The valid press below then has to be the
    // sole delivery, which shows that the declined ids queued nothing.
    for (const quint32 id : {0u, 16u, 0x56454c4du}) {
        EXPECT_FALSE(grabber->press(id)) << id;
    }
    EXPECT_TRUE(grabber->press(rawValue(HotkeyAction::answer)));
    ASSERT_TRUE(waitUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<HotkeyAction>{HotkeyAction::answer});
}

TEST_F(HotkeyManagerTest, PressesWithoutACallbackOrAfterTheManagerIsGoneAreDropped) {
    manager->registerActions(everyAction());
    manager->setOnAction({});
    // The press is still accepted, since the shortcut is registered; there is just no callback to
    // receive the action.
    EXPECT_TRUE(grabber->press(rawValue(HotkeyAction::answer)));
    // Lets that press run its course while no callback is set. Left in the queue, it could reach
    // the callback installed below and spoil the check on called.
    bool drained = false;
    QMetaObject::invokeMethod(
        qApp, [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return drained; }));

    bool called = false;
    manager->setOnAction([&](HotkeyAction) { called = true; });
    EXPECT_TRUE(grabber->press(rawValue(HotkeyAction::answer)));
    manager.reset();
    // Queued after the press: once it has run, the press's call would have run before it.
    drained = false;
    QMetaObject::invokeMethod(
        qApp, [&] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return drained; }));
    EXPECT_FALSE(called);
}

} // namespace
