/*
 * Exercises the life of a live session in the app model: starting it with its overlay and
 * shortcuts, acting on it, ending it, and quitting the app while it runs. Fakes for the overlay
 * and the key grabber write to one shared log, so a test can compare the order of steps across
 * both and the main window. Work is queued on a manual clock, so a step takes effect when the test
 * runs pending work or advances time. Tests store a session, call build, and then start it by its
 * id.
 */
#include "App/Termination.h"
#include "AppModelFixture.h"
#include "Velmo/HotkeyActionPrinter.h"
#include "support/FakeAudioBackend.h"
#include "support/ScriptedScreenCapturer.h"

#include <Models/SessionStatus.h>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <Settings/OverlayAnchor.h>
#include <set>

namespace velmo::test {
namespace {

using app::HotkeyAction;

// An overlay that notes what is done to it, in the log the test reads.
class FakeOverlay final : public app::LiveOverlay {
public:
    FakeOverlay(QStringList& log, app::OverlayHost host, quint32 display)
        : host(std::move(host)), display(display), log_(log) {}

    void show() override { log_.append(QStringLiteral("overlay shown")); }
    void close() override { log_.append(QStringLiteral("overlay closed")); }
    std::optional<quint32> displayID() const override { return display; }
    // Counting up stands for reaching another screen: an overlay made on 7 reports 8 after one
    // move.
    void moveToNextScreen() override { ++display; }
    bool floats() const override { return floating; }
    QVariantMap diagnostics() const override { return {{QStringLiteral("exists"), true}}; }
    QImage snapshot() const override {
        // An unusual small size, so a test that reads the written file back can tell that it holds
        // this picture.
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }

    // Kept so that a test can call the model back the way the real overlay's buttons would.
    app::OverlayHost host;
    quint32 display;
    bool floating = true;

private:
    QStringList& log_;
};

// Grabs every combination but the refused ids, noting grabs and releases.
class RecordingKeyGrabber final : public app::GlobalKeyGrabber {
public:
    RecordingKeyGrabber(QStringList& log, std::set<quint32>& held, std::set<quint32> refused)
        : log_(log), held_(held), refused_(std::move(refused)) {}

    // Written through a shared pointer, because the test keeps its own copy after the grabber
    // itself has been handed over.
    void setPressHandler(PressHandler handler) override { *press = std::move(handler); }
    bool grab(quint32 id, const app::HotkeyCombination&) override {
        if (refused_.contains(id))
            return false;
        // Only the step from no held key to the first one is logged, so a whole table of shortcuts
        // gives a single entry.
        if (held_.empty())
            log_.append(QStringLiteral("keys grabbed"));
        held_.insert(id);
        return true;
    }
    void release(quint32 id) override {
        // The counterpart for releases: erase returns 0 for an id that was never held, such as a
        // refused one, and the entry appears only when the last held key goes.
        if (held_.erase(id) && held_.empty())
            log_.append(QStringLiteral("keys released"));
    }

    std::shared_ptr<PressHandler> press = std::make_shared<PressHandler>();

private:
    QStringList& log_;
    std::set<quint32>& held_;
    std::set<quint32> refused_;
};

// Replaces the fixture's overlay and capturer factories with recording ones. The factories must be
// in place before build creates the model, which is why the constructor sets them.
class LiveControlTests : public AppModelFixture {
protected:
    LiveControlTests() {
        overlays = [this](core::LiveSession& live, core::AppSettings&, app::OverlayHost host) {
            // Records whether the model already counts as live while its overlay is being made, so
            // the order of those two steps shows in the log.
            log.append(QStringLiteral("overlay made, live: ") +
                       (model->live() ? QStringLiteral("yes") : QStringLiteral("no")));
            EXPECT_EQ(live.state().session().id, expectedSessionID);
            auto overlay = std::make_unique<FakeOverlay>(log, std::move(host), 7);
            overlay->floating = overlaysFloat;
            // A plain pointer to an object the model will own; it must not be used once the
            // overlay has been closed.
            lastOverlay = overlay.get();
            ++overlaysMade;
            return overlay;
        };
        screenCapturers = [this](std::function<std::optional<quint32>()> displayID) {
            // Keeps the model's own callback, so a test can ask which screen a capture would take
            // without making one.
            capturerDisplay = std::move(displayID);
            return std::make_shared<ScriptedScreenCapturer>(time);
        };
    }

    void build(std::set<quint32> refused = {}) {
        auto grabber = std::make_unique<RecordingKeyGrabber>(log, heldKeys, std::move(refused));
        // Taken before the grabber is moved away, since afterwards the test has no other way to
        // its handler.
        press = grabber->press;
        keyGrabber = std::move(grabber);
        model = makeModel();
        // In place of the fixture's counters.
        QObject::disconnect(model.get(), &app::AppModel::mainWindowHideWanted, nullptr, nullptr);
        QObject::disconnect(model.get(), &app::AppModel::mainWindowWanted, nullptr, nullptr);
        QObject::connect(model.get(), &app::AppModel::mainWindowHideWanted, [this] {
            log.append(QStringLiteral("main window hidden"));
            // Noted at the moment of the signal, because the route could change again before the
            // test looks at it.
            routeWhenHidden = model->route();
        });
        QObject::connect(model.get(), &app::AppModel::mainWindowWanted, [this] {
            log.append(QStringLiteral("main window shown"));
            ++mainWindowShown;
        });
        time.runPending();
    }

    void start(const QString& id, std::optional<core::PracticeSetup> practice = std::nullopt) {
        // Set first, because the overlay factory compares the session it is given with this id.
        // Tests that use the audio backend call startLive themselves with true, and have to set it
        // too.
        expectedSessionID = id;
        model->startLive(id, false, std::move(practice), [this] { ++started; });
        time.runPending();
    }

    void end() {
        model->endLive([this] { ++ended; });
        time.runPending();
    }

    void pressKey(HotkeyAction action) {
        // The handler is empty until the model installs one; calling an empty std::function would
        // throw instead of giving a clear failure.
        ASSERT_TRUE(*press);
        (*press)(app::rawValue(action));
        // The manager hands presses on through the event loop.
        QCoreApplication::processEvents();
        time.runPending();
    }

    // Overlays and the grabber hold references to log and heldKeys. Both are declared before
    // model, so they are destroyed after it and can still be written to while it shuts down.
    QStringList log;
    std::set<quint32> heldKeys;
    std::shared_ptr<app::GlobalKeyGrabber::PressHandler> press;
    std::unique_ptr<app::AppModel> model;
    FakeOverlay* lastOverlay = nullptr;
    int overlaysMade = 0;
    bool overlaysFloat = true;
    QString expectedSessionID;
    std::function<std::optional<quint32>()> capturerDisplay;
    std::optional<app::AppRoute> routeWhenHidden;
    int started = 0;
    int ended = 0;
};

TEST_F(LiveControlTests, buildsInOrderAndReportsStartedOnlyOnceTheSourcesHaveStarted) {
    auto backend = std::make_shared<FakeAudioBackend>(time);
    // Holds the recognizers' start open, so the test can look at the state between building the
    // session and its audio running.
    backend->startAtOnce = false;
    audioBackend = backend;
    storedSession(QStringLiteral("A"));
    build();

    expectedSessionID = QStringLiteral("A");
    model->startLive(QStringLiteral("A"), true, std::nullopt, [this] { ++started; });
    time.runPending();

    // The overlay is made before the model counts as live, and the main window hides last, when
    // the overlay is already showing.
    EXPECT_EQ(log, QStringList({QStringLiteral("overlay made, live: no"), QStringLiteral("overlay shown"),
                                QStringLiteral("keys grabbed"), QStringLiteral("main window hidden")}));
    // The route had already moved to the review when the window hid, so the window comes back on
    // the right page.
    EXPECT_EQ(routeWhenHidden, app::AppRoute(app::route::Review{QStringLiteral("A")}));
    ASSERT_NE(model->live(), nullptr);
    EXPECT_EQ(capturerDisplay(), 7u);
    ASSERT_FALSE(backend->recognizers.empty());
    EXPECT_EQ(started, 0) << "the start waits for the audio sources";

    // Every recognizer has to report before the start counts as done.
    for (auto* recognizer : backend->recognizers)
        recognizer->completeStart({});
    time.runPending();
    EXPECT_EQ(started, 1);
    ASSERT_EQ(model->sessions().size(), 1u);
    EXPECT_EQ(model->sessions()[0].status, core::SessionStatus::live) << "the list was read again";
}

TEST_F(LiveControlTests, allowsOneLiveSessionAndStartingTheSameOneAgainOnlyShowsItsOverlay) {
    storedSession(QStringLiteral("A"));
    storedSession(QStringLiteral("B"));
    build();
    start(QStringLiteral("A"));
    auto* live = model->live();
    // Hiding the overlay makes the two later calls distinguishable: the refused start of B must
    // leave it hidden, the repeated start of A must show it.
    live->setHidden(true);

    start(QStringLiteral("B"));
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->text, QStringLiteral("Another session is already live. End it first."));
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_EQ(model->live(), live);
    EXPECT_TRUE(live->state().isHidden());

    start(QStringLiteral("A"));
    EXPECT_EQ(model->live(), live);
    EXPECT_FALSE(live->state().isHidden());
    EXPECT_EQ(overlaysMade, 1);
    // One report each for the first start, the refused one and the repeated one.
    EXPECT_EQ(started, 3) << "every call reports back";

    start(QStringLiteral("unknown"));
    EXPECT_EQ(model->live(), live);
}

// Three runs in one model: the first overlay floats, the next two do not. The first must not use
// up the notice, the second shows it, and the third stays quiet.
TEST_F(LiveControlTests, saysOnceARunOnTheOverlayThatItCannotFloat) {
    storedSession(QStringLiteral("A"));
    build();
    start(QStringLiteral("A"));
    EXPECT_FALSE(model->live()->state().notice()) << "a floating overlay needs no word";
    end();

    // Where the user is: the main window hides as the session starts.
    overlaysFloat = false;
    start(QStringLiteral("A"));
    EXPECT_EQ(model->live()->state().notice(), app::AppModel::overlayCannotFloatNotice);
    EXPECT_FALSE(model->banner());
    end();

    start(QStringLiteral("A"));
    // Confirms that the third run really made its own overlay, so the missing notice does not come
    // from a start that never happened.
    EXPECT_EQ(overlaysMade, 3);
    EXPECT_FALSE(model->live()->state().notice()) << "said once";
}

TEST_F(LiveControlTests, anUnknownSessionStartsNothing) {
    build();
    start(QStringLiteral("missing"));
    EXPECT_EQ(model->live(), nullptr);
    EXPECT_EQ(overlaysMade, 0);
    EXPECT_FALSE(model->banner());
    // The caller hears back although nothing started, so it is not left waiting.
    EXPECT_EQ(started, 1);
}

TEST_F(LiveControlTests, endsTheSessionBeforeClosingItsOverlayThenShowsItsReview) {
    storedSession(QStringLiteral("A"));
    build();
    start(QStringLiteral("A"));
    // Moves away from the review, so that finding the review route after the end proves the model
    // went there.
    model->setRoute(app::route::Settings{});
    log.clear();
    bool endedWhenClosed = false;
    // Overwritten at each liveChanged, so the value left is that of the last one: by then the
    // overlay had to be closed.
    QObject::connect(model.get(), &app::AppModel::liveChanged, model.get(),
                     [&] { endedWhenClosed = log.contains(QStringLiteral("overlay closed")); });

    end();

    EXPECT_EQ(log, QStringList({QStringLiteral("overlay closed"), QStringLiteral("keys released"),
                                QStringLiteral("main window shown")}));
    EXPECT_TRUE(endedWhenClosed);
    EXPECT_EQ(model->live(), nullptr);
    EXPECT_EQ(model->overlay(), nullptr);
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Review{QStringLiteral("A")}));
    EXPECT_EQ(ended, 1);
    const auto stored = database->session(QStringLiteral("A"));
    // Two layers to check: whether the read worked, and whether it found the session.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->status, core::SessionStatus::ended);
    EXPECT_EQ(model->sessions()[0].status, core::SessionStatus::ended);
}

TEST_F(LiveControlTests, saysAfterTheEndWhatTheFullDiskKeptFromTheStore) {
    auto kept = storedSession(QStringLiteral("A"));
    // With transcript saving on, the remark below is meant for the store, so failing to write it
    // is worth a message.
    kept.saveTranscript = true;
    ASSERT_TRUE(database->saveSession(kept));
    build();
    start(QStringLiteral("A"));
    // SQLite's page limit stands in for a full disk; a long remark needs new pages.
    const auto pages = database->connection().query(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages && !pages->empty());
    const auto count = pages->front().value(QStringLiteral("page_count"), core::SQLValue::null()).intValue();
    // The limit is set to the present page count, so the file cannot grow by a single page, while
    // pages it already has can still be rewritten.
    ASSERT_TRUE(database->connection().query(QStringLiteral("PRAGMA max_page_count = %1").arg(*count)));
    // 26 characters repeated 300 times make 7,800, more than one page of SQLite's default 4,096
    // bytes, so the text cannot fit without new pages.
    model->live()->ingest({QStringLiteral("Tell me about the outage. ").repeated(300), true, 0, 5},
                          core::Speaker::them);

    end();

    ASSERT_TRUE(model->banner().has_value());
    EXPECT_EQ(model->banner()->text, QStringLiteral("1 transcript line is not saved yet: the disk is full"));
    EXPECT_TRUE(model->banner()->isError);
}

// Three ends arrive before any pending work runs: two calls and one from the overlay. Both callers
// must be told, but the overlay closes and the main window returns just once.
TEST_F(LiveControlTests, overlappingEndsShareOneEnding) {
    auto backend = std::make_shared<FakeAudioBackend>(time);
    audioBackend = backend;
    storedSession(QStringLiteral("A"));
    build();
    expectedSessionID = QStringLiteral("A");
    model->startLive(QStringLiteral("A"), true, std::nullopt, {});
    time.runPending();
    log.clear();

    int first = 0;
    int second = 0;
    model->endLive([&] { ++first; });
    model->endLive([&] { ++second; });
    lastOverlay->host.endSession();
    time.runPending();
    // No pending work is run after this call, so the report has to come before endLive returns.
    model->endLive([&] { ++ended; });

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ended, 1) << "with nothing live an end reports at once";
    EXPECT_EQ(log.count(QStringLiteral("overlay closed")), 1);
    EXPECT_EQ(log.count(QStringLiteral("main window shown")), 1);
}

TEST_F(LiveControlTests, registersTheShortcutTableOnlyWhileLiveAndThePreferenceAllows) {
    storedSession(QStringLiteral("A"));
    // Refusing one id plays the part of another app that already owns that shortcut.
    build({app::rawValue(HotkeyAction::answer)});
    EXPECT_TRUE(heldKeys.empty());

    start(QStringLiteral("A"));
    // Worked out from the same action lists the app offers, less the refused one. The fixed count
    // of 14 below also catches a change to the lists themselves.
    std::set<quint32> expected;
    for (const auto action : app::moveActions() + app::liveActions())
        if (action != HotkeyAction::answer)
            expected.insert(app::rawValue(action));
    EXPECT_EQ(heldKeys, expected);
    EXPECT_EQ(heldKeys.size(), 14u);
    EXPECT_EQ(model->unregisteredShortcuts(), QList<HotkeyAction>{HotkeyAction::answer});
    EXPECT_EQ(model->live()->state().notice(), QStringLiteral("Some shortcuts are in use by another app: ") +
                                                   app::display(HotkeyAction::answer));

    // Turning the preference off must release the keys and also empty the list of failed
    // shortcuts, since nothing is being registered any more.
    settings.setGlobalShortcutsEnabled(false);
    EXPECT_EQ(heldKeys.size(), 14u) << "the preference is followed on the next turn";
    time.runPending();
    EXPECT_TRUE(heldKeys.empty());
    EXPECT_TRUE(model->unregisteredShortcuts().isEmpty());

    // Registers the same table again within the running session, without a new start.
    settings.setGlobalShortcutsEnabled(true);
    time.runPending();
    EXPECT_EQ(heldKeys, expected);

    end();
    EXPECT_TRUE(heldKeys.empty());
    EXPECT_TRUE(model->unregisteredShortcuts().isEmpty());
}

TEST_F(LiveControlTests, aPressedShortcutActsOnTheLiveSessionOnlyWhileItRuns) {
    storedSession(QStringLiteral("A"));
    build();
    start(QStringLiteral("A"));
    auto* live = model->live();

    pressKey(HotkeyAction::toggleHidden);
    EXPECT_TRUE(live->state().isHidden());
    pressKey(HotkeyAction::toggleChat);
    EXPECT_TRUE(live->state().isChatOpen());
    pressKey(HotkeyAction::screenAnswer);
    // Changed directly on the overlay, as if it had moved by itself. The capture must use 9, not
    // the 7 it was made with.
    lastOverlay->display = 9;
    pressKey(HotkeyAction::attachScreen);
    EXPECT_EQ(capturerDisplay(), 9u) << "a screenshot takes the overlay's screen of that moment";

    end();
    // Called on the model directly, as the keys are released by now. With no session running, the
    // move must leave the anchor as it was.
    model->handle(HotkeyAction::moveRight);
    EXPECT_EQ(settings.anchor(), core::OverlayAnchor::topCenter);
}

TEST_F(LiveControlTests, movesTheAnchorOrPutsADraggedOverlayBackInPlace) {
    struct Case {
        core::OverlayAnchor from;
        double offset;
        HotkeyAction action;
        core::OverlayAnchor to;
        double offsetAfter;
    };
    using A = core::OverlayAnchor;
    // A move goes one place in its direction and stops at the edge: left from topLeft stays there.
    // The offset always ends at 0, so an overlay dragged by 40 at topLeft snaps back into place,
    // and one dragged at topRight moves down and loses its offset in one step.
    const Case cases[] = {
        {A::topCenter, 0, HotkeyAction::moveLeft, A::topLeft, 0},
        {A::topLeft, 0, HotkeyAction::moveLeft, A::topLeft, 0},
        {A::topLeft, 40, HotkeyAction::moveLeft, A::topLeft, 0},
        {A::topRight, 40, HotkeyAction::moveDown, A::bottomRight, 0},
        {A::bottomRight, 0, HotkeyAction::moveUp, A::topRight, 0},
        {A::bottomLeft, 0, HotkeyAction::moveRight, A::bottomCenter, 0},
    };
    storedSession(QStringLiteral("A"));
    build();
    start(QStringLiteral("A"));
    for (const auto& c : cases) {
        // Both values are set afresh for each row, so no row depends on where the one before it
        // ended.
        settings.setAnchor(c.from);
        settings.setOffsetX(c.offset);
        model->handle(c.action);
        EXPECT_EQ(settings.anchor(), c.to)
            << core::name(c.from).toStdString() << " " << core::name(c.action).toStdString();
        EXPECT_EQ(settings.offsetX(), c.offsetAfter)
            << core::name(c.from).toStdString() << " " << core::name(c.action).toStdString();
    }
}

// Two practice sessions differ only in whether the candidate, stored as the speaker "me", has said
// something. Both keep their transcript, so that setting cannot explain the different result.
TEST_F(LiveControlTests, writesPracticeFeedbackOnlyWhenTheCandidateAnswered) {
    for (const auto* id : {"silent", "spoken"}) {
        auto session = storedSession(QString::fromLatin1(id));
        session.saveTranscript = true;
        ASSERT_TRUE(database->saveSession(session));
    }
    build();

    start(QStringLiteral("silent"), settings.practiceSetup());
    end();
    EXPECT_FALSE(model->summarising().contains(QStringLiteral("silent")));

    // A resumed session brings its stored answer back.
    storeSegment(QStringLiteral("spoken"), core::Speaker::me, QStringLiteral("I led the migration."), 1);
    start(QStringLiteral("spoken"), settings.practiceSetup());
    end();
    EXPECT_TRUE(model->summarising().contains(QStringLiteral("spoken")));
}

TEST_F(LiveControlTests, readsTheOverlayForTheDiagnosticModes) {
    storedSession(QStringLiteral("A"));
    build();
    QTemporaryDir folder;
    const auto path = folder.filePath(QStringLiteral("overlay.png"));
    // With no overlay the model answers by itself; the fake would have said true.
    EXPECT_EQ(model->overlayDiagnostics(), QVariantMap({{QStringLiteral("exists"), false}}));
    EXPECT_FALSE(model->writeOverlaySnapshot(path));

    start(QStringLiteral("A"));
    EXPECT_EQ(model->overlayDiagnostics(), QVariantMap({{QStringLiteral("exists"), true}}));
    ASSERT_TRUE(model->writeOverlaySnapshot(path));
    EXPECT_EQ(QImage(path).size(), QSize(4, 3));
    // The parent folder does not exist, so the file cannot be written and the call has to report
    // that.
    EXPECT_FALSE(model->writeOverlaySnapshot(folder.filePath(QStringLiteral("missing/overlay.png"))));

    model->moveOverlayToNextScreen();
    // The screen for captures is still the old one right after the request and changes to 8 when
    // pending work runs.
    EXPECT_EQ(capturerDisplay(), 7u);
    time.runPending();
    EXPECT_EQ(capturerDisplay(), 8u) << "noted once the window has moved";
}

TEST_F(LiveControlTests, theOverlaysOpenMainWindowShowsTheReview) {
    storedSession(QStringLiteral("A"));
    build();
    start(QStringLiteral("A"));
    // Leaves the review first, so the route check below shows that the overlay's callback brought
    // it back.
    model->setRoute(app::route::Sessions{});
    lastOverlay->host.openMainWindow();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Review{QStringLiteral("A")}));
    EXPECT_EQ(mainWindowShown, 1);
}

// A quit request with a live session only begins the ending. The finished signal follows once the
// session is stored as ended, so the app cannot exit with a record that still says live.
TEST_F(LiveControlTests, quittingEndsAndStoresTheLiveSessionFirst) {
    audioBackend = std::make_shared<FakeAudioBackend>(time);
    storedSession(QStringLiteral("A"));
    build();
    int finished = 0;
    app::Termination termination(*model, time);
    QObject::connect(&termination, &app::Termination::finished, [&] { ++finished; });
    expectedSessionID = QStringLiteral("A");
    model->startLive(QStringLiteral("A"), true, std::nullopt, {});
    time.runPending();

    termination.request();
    EXPECT_EQ(finished, 0) << "the session ends first";
    EXPECT_TRUE(termination.isTerminating());
    time.runPending();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(model->live(), nullptr);
    const auto stored = database->session(QStringLiteral("A"));
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->status, core::SessionStatus::ended);
    // Goes past the longest wait, where a timer left running after the normal end would send
    // finished a second time.
    time.advance(app::Termination::endWaitLimit + 1);
    EXPECT_EQ(finished, 1) << "once";
}

TEST_F(LiveControlTests, quittingWaitsForAnEndThatIsStillStoringAndCutsOnlyAHang) {
    // An end slowed by half a minute of recognition is waited for to its last record; only one
    // that hangs past the bound is cut there.
    const std::pair<double, bool> cases[] = {{30, false}, {app::Termination::endWaitLimit * 3, true}};
    // With a delay of 30 the test looks at 29, sees no finish, and expects one by 39. With three
    // times the limit it looks 1 before the limit and expects the finish exactly at it.
    for (const auto& [finishDelay, hangs] : cases) {
        audioBackend = std::make_shared<FakeAudioBackend>(time);
        auto* backend = static_cast<FakeAudioBackend*>(audioBackend.get());
        const auto id = QStringLiteral("S%1").arg(finishDelay);
        storedSession(id);
        build();
        expectedSessionID = id;
        model->startLive(id, true, std::nullopt, {});
        time.runPending();
        ASSERT_FALSE(backend->recognizers.empty());
        // One slow recognizer is enough to hold up the end of the whole session.
        backend->recognizers.front()->finishDelay = finishDelay;
        int finished = 0;
        app::Termination termination(*model, time);
        QObject::connect(&termination, &app::Termination::finished, [&] { ++finished; });

        termination.request();
        const double cutAt = hangs ? app::Termination::endWaitLimit : finishDelay;
        time.advance(cutAt - 1);
        EXPECT_EQ(finished, 0) << finishDelay;
        // The slow end's last steps follow its recognisers within the session's own few seconds.
        time.advance(hangs ? 1 : 10);
        EXPECT_EQ(finished, 1) << finishDelay;
        const auto stored = database->session(id);
        ASSERT_TRUE(stored && *stored);
        // A cut end never reached its last write, so the store still lists the session as live.
        EXPECT_EQ((*stored)->status, hangs ? core::SessionStatus::live : core::SessionStatus::ended)
            << finishDelay;
        // Lets the delayed recognizer finish while its model still exists, before the next row
        // builds a new one.
        time.advance(finishDelay);
        model.reset();
    }
}

TEST_F(LiveControlTests, aSecondQuitWhileTheSessionEndsQuitsAtOnce) {
    audioBackend = std::make_shared<FakeAudioBackend>(time);
    storedSession(QStringLiteral("A"));
    build();
    int finished = 0;
    app::Termination termination(*model, time);
    QObject::connect(&termination, &app::Termination::finished, [&] { ++finished; });
    termination.request();
    EXPECT_EQ(finished, 1) << "nothing live: at once";

    // The first termination has already finished, so a second object is needed to see a fresh
    // request. Both add to the same counter, which is why the expected total is 2.
    app::Termination again(*model, time);
    QObject::connect(&again, &app::Termination::finished, [&] { ++finished; });
    expectedSessionID = QStringLiteral("A");
    model->startLive(QStringLiteral("A"), true, std::nullopt, {});
    time.runPending();
    again.request();
    // The first request waits for the session to end; repeating it gives up that wait, and the
    // signal comes before any pending work runs.
    again.request();
    EXPECT_EQ(finished, 2);
    // The ending that was under way may still complete here, and it must not send finished again.
    time.runPending();
    EXPECT_EQ(finished, 2);
}

} // namespace
} // namespace velmo::test
