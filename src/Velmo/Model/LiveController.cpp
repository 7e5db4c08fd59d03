/*
 * Runs the one live session and keeps the overlay, shortcuts, library, route and banners in step
 * with it. startLive builds the session and its overlay, publishes it through setLive, registers
 * the shortcuts and only then starts it. endLive asks the session to end, and finishEndLive takes
 * the parts down and runs the waiting callbacks. Shortcut presses and meeting events come in
 * through callbacks that hold only a weak pointer to self_. live_ is set before the session starts
 * and stays set until its ending has finished, so code that runs in between must allow for both
 * phases.
 */
#include "Model/LiveController.h"

#include "Model/BannerBoard.h"
#include "Model/EngineSelector.h"
#include "Model/Navigator.h"
#include "Model/SessionLibrary.h"

#include <QImage>
#include <QSaveFile>
#include <Settings/OverlayAnchor.h>

namespace velmo::app {

namespace {

// Wraps an action so that it runs only while the controller exists, and hands it the controller
// first. self_ owns just a pointer to the controller, hence the double dereference; locking it
// tests for existence but does not keep the controller alive, which is enough on a single thread.
template <typename Weak, typename Action> auto weakly(const Weak& weak, Action action) {
    return [weak = std::weak_ptr(weak), action = std::move(action)](auto&&... arguments) {
        if (auto self = weak.lock())
            action(**self, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

LiveController::LiveController(Services services, QObject* parent)
    : QObject(parent), settings_(services.settings), database_(std::move(services.database)),
      clock_(services.clock), scheduler_(services.scheduler), engines_(services.engines),
      library_(services.library), navigator_(services.navigator), banners_(services.banners),
      hotkeys_(std::move(services.hotkeys)), meetingMonitor_(std::move(services.meetingMonitor)),
      audioBackend_(std::move(services.audioBackend)), overlays_(std::move(services.overlays)),
      screenCapturers_(std::move(services.screenCapturers)), overlayHost_(std::move(services.overlayHost)),
      self_(std::make_shared<LiveController*>(this)) {
    hotkeys_->setOnAction(
        weakly(self_, [](LiveController& live, HotkeyAction action) { live.handle(action); }));
    meetingMonitor_->setOnEvent(weakly(
        self_, [](LiveController& live, const core::MeetingDetectionEvent& event) { live.handle(event); }));
    // Posts the action instead of running it inside the settings signal. The action reads the
    // setting when it runs, so it follows the latest value, and weakly drops it if the controller
    // has gone by then.
    auto later = [this](auto action) {
        return [this, action = weakly(self_, action)] { scheduler_.post(action); };
    };
    const auto followMeetingDetection =
        later([](LiveController& live) { live.setMeetingDetection(live.settings_.detectMeetings()); });
    followMeetingDetection();
    connect(&settings_, &core::AppSettings::detectMeetingsChanged, this, followMeetingDetection);
    connect(&settings_, &core::AppSettings::globalShortcutsEnabledChanged, this,
            later([](LiveController& live) { live.refreshHotkeys(); }));
}

LiveController::~LiveController() {
    // Expiring self_ first turns callbacks already handed out into no-ops. The handlers are
    // emptied before the monitor stops, so stopping it cannot call back into a controller being
    // destroyed.
    self_.reset();
    hotkeys_->setOnAction({});
    meetingMonitor_->setOnEvent({});
    meetingMonitor_->stop();
}

std::optional<core::Session> LiveController::session(const QString& id) const {
    if (isLive(id))
        return live_->state().session();
    // The list leaves the long texts out; the stored row has them.
    return library_.stored(id);
}

bool LiveController::isLive(const QString& sessionID) const {
    return live_ && live_->state().session().id == sessionID;
}

void LiveController::setLive(std::shared_ptr<core::LiveSession> live) {
    if (live_ == live)
        return;
    // live_ changes before the library and the listeners are told, so whoever reads live() in
    // response sees the new session, or null after an ending.
    live_ = std::move(live);
    // A session that ran has stored its transcript and answers meanwhile.
    library_.noteStored();
    emit liveChanged();
}

void LiveController::setUnregisteredShortcuts(QList<HotkeyAction> actions) {
    if (unregisteredShortcuts_ == actions)
        return;
    unregisteredShortcuts_ = std::move(actions);
    emit unregisteredShortcutsChanged();
}

void LiveController::setDetectedMeetingApp(std::optional<QString> appName) {
    if (detectedMeetingApp_ == appName)
        return;
    detectedMeetingApp_ = std::move(appName);
    emit detectedMeetingAppChanged();
}

void LiveController::dismissMeetingPrompt() {
    if (!detectedMeetingApp_)
        return;
    setDetectedMeetingApp(std::nullopt);
    emit meetingPromptWanted(std::nullopt);
}

void LiveController::setMeetingDetection(bool on) {
    if (on) {
        if (!meetingMonitor_->isRunning())
            meetingMonitor_->start();
        return;
    }
    // A stopped monitor cannot be relied on to report the meeting's end, so an open prompt is
    // closed here.
    meetingMonitor_->stop();
    dismissMeetingPrompt();
}

void LiveController::handle(const core::MeetingDetectionEvent& event) {
    if (event.kind == core::MeetingDetectionEvent::Kind::started) {
        // A meeting that starts during a session raises no prompt, as only one session can be
        // live.
        if (live_)
            return;
        setDetectedMeetingApp(event.appName);
        emit meetingPromptWanted(event.appName);
        return;
    }
    // Every kind other than started is taken as the end of the meeting. A running session is not
    // ended by it; the user only gets a note.
    dismissMeetingPrompt();
    if (live_)
        live_->show(event.appName +
                    QStringLiteral(" stopped using the microphone. End the session when you are done."));
}

void LiveController::startSessionForDetectedMeeting() {
    // Copied first, because dismissing the prompt clears detectedMeetingApp_. An app named Foo
    // gives the title "Foo call"; with none detected it is "Meeting call".
    const auto appName = detectedMeetingApp_;
    dismissMeetingPrompt();
    const auto title = appName.value_or(QStringLiteral("Meeting")) + QStringLiteral(" call");
    const auto session = navigator_.freshSession(core::SessionKind::meeting, title);
    const auto saved = library_.save(session);
    // Asked for before the result is looked at, so that the main window is also wanted when the
    // failure banner has to be shown.
    emit mainWindowWanted();
    if (!saved) {
        banners_.show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    // This only opens the connect step for the saved session; going live is left to startLive.
    navigator_.setRoute(route::Connect{session.id});
}

std::shared_ptr<core::LiveSession> LiveController::makeLive(const core::Session& session, bool practice) {
    const std::weak_ptr weak(self_);
    std::shared_ptr<core::ScreenCapturing> capturer;
    // The capturer shares the box and not the controller, so it can ask for the display from
    // another thread, even after the controller is gone.
    if (screenCapturers_)
        capturer = screenCapturers_([box = displayBox_] { return box->value(); });
    std::shared_ptr<core::VoiceOutput> voice;
    if (practice)
        voice = engines_.interviewerVoice();
    return std::make_shared<core::LiveSession>(
        session,
        core::LiveSession::Dependencies{
            .settings = settings_,
            .database = database_,
            .clock = clock_,
            .scheduler = scheduler_,
            .engineProvider = [weak, this,
                               factory = engines_.factory()]() -> std::shared_ptr<core::AnswerEngine> {
                // The engine is chosen on each request, so a changed preference reaches a running
                // session. Once the controller is gone, engines_ may be gone too, so the
                // separately held factory supplies an on-device engine.
                if (weak.lock())
                    return engines_.makeEngine();
                return factory->onDevice();
            },
            .screenCapturer = std::move(capturer),
            .refinerProvider = [weak, this]() -> std::shared_ptr<core::TranscriptRefining> {
                if (weak.lock())
                    return engines_.makeRefiner();
                return nullptr;
            },
            .refinementAudio = {},
            .voice = std::move(voice),
            .audioBackend = audioBackend_,
        },
        core::LiveSession::Timing{.autoAnswerDelay = 0.9,
                                  .practiceSilenceDelay = 4,
                                  .practiceClarifyDelay = 2,
                                  .microphoneHoldOff = 0.6});
}

void LiveController::noteOverlayDisplay() {
    // Without an overlay the box holds no number, so a display left from an earlier session is not
    // reused.
    displayBox_->setValue(overlay_ ? overlay_->displayID() : std::nullopt);
}

void LiveController::startLive(const QString& sessionID, bool captureAudio,
                               std::optional<core::PracticeSetup> practice, std::function<void()> done) {
    // Gives each way out of this method one callback to run, whether or not the caller passed one.
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    if (live_) {
        if (live_->state().session().id == sessionID)
            live_->setHidden(false);
        else
            banners_.show(QStringLiteral("Another session is already live. End it first."), true);
        finish();
        return;
    }
    const auto session = this->session(sessionID);
    if (!session) {
        finish();
        return;
    }
    // Made before the overlay, which is built around a reference to this session. The practice
    // setup is only tested here, since it is moved into start below.
    auto live = makeLive(*session, practice.has_value());
    if (overlays_)
        overlay_ = overlays_(*live, settings_, overlayHost_(sessionID));
    // The overlay is already in place when liveChanged is emitted, so listeners find both. This
    // must also come before refreshHotkeys, which registers nothing while live_ is null.
    setLive(live);
    if (overlay_) {
        overlay_->show();
        // Once a run: the desktop will not change.
        if (!overlay_->floats() && !saidOverlayCannotFloat_) {
            saidOverlayCannotFloat_ = true;
            live->show(overlayCannotFloatNotice);
        }
    }
    noteOverlayDisplay();
    refreshHotkeys();
    navigator_.setRoute(route::Review{sessionID});
    emit mainWindowHideWanted();
    // Started last, when overlay, shortcuts and route are ready. If the controller is gone when
    // the start reports back, only the library refresh is skipped; done still runs.
    live->start(captureAudio, std::move(practice),
                [weak = std::weak_ptr(self_), sessionID, finish = std::move(finish)] {
                    if (auto self = weak.lock())
                        (*self)->library_.refresh(sessionID);
                    finish();
                });
}

void LiveController::endLive(std::function<void()> done) {
    if (!live_) {
        if (done)
            done();
        return;
    }
    // An ending is already under way: the caller joins its list, and the session is not told to
    // end twice.
    if (endWaiters_) {
        if (done)
            endWaiters_->push_back(std::move(done));
        return;
    }
    // Set before end is called, because finishEndLive takes the list apart and must find it even
    // if the ending reports back at once.
    endWaiters_.emplace();
    if (done)
        endWaiters_->push_back(std::move(done));
    const auto sessionID = live_->state().session().id;
    const auto& turns = live_->state().turns();
    // Feedback needs at least one settled turn of the user's in a practice session. If the user's
    // only turn is still volatile, this is false and no feedback is asked for.
    const bool answered =
        live_->isPractice() && std::any_of(turns.begin(), turns.end(), [](const auto& turn) {
            return turn.speaker == core::Speaker::me && !turn.isVolatile;
        });
    // Taken along with the ID and the answered flag before the ending starts, so finishEndLive
    // does not depend on what the session still holds afterwards.
    const auto problems = live_->practiceProblemsGiven();
    live_->end(weakly(self_, [sessionID, answered, problems](LiveController& model) {
        model.finishEndLive(sessionID, answered, problems);
    }));
}

void LiveController::finishEndLive(const QString& sessionID, bool answered, const QStringList& problems) {
    // What the store refused until the end is lost with the session: the user is told what.
    const QString unsaved = live_->unsavedRecords();
    // The overlay goes before the session is released, since it refers to the session and must not
    // outlive it.
    if (overlay_) {
        overlay_->close();
        overlay_.reset();
    }
    // The session may be reporting from inside its own ending: it is let go on the next turn.
    scheduler_.post([ended = live_] {});
    // Clearing live_ first makes refreshHotkeys release the shortcuts and makes session() below
    // read the stored row.
    setLive(nullptr);
    refreshHotkeys();
    library_.refresh(sessionID);
    navigator_.setRoute(route::Review{sessionID});
    emit mainWindowWanted();
    if (!unsaved.isEmpty())
        banners_.show(unsaved, true);
    if (answered) {
        // The problems are added to the briefing of this copy only; nothing is saved here. With
        // two problems, the briefing gains one heading and then both texts, parted by a blank
        // line.
        if (auto copy = session(sessionID)) {
            if (!problems.isEmpty())
                copy->briefing += QStringLiteral("\n\nCoding problem given in this practice interview:\n") +
                                  problems.join(QStringLiteral("\n\n"));
            emit practiceFeedbackWanted(*copy);
        }
    }
    // The list is moved out and reset before any waiter runs, so that a waiter may start and end
    // another session. Were it still set, that new endLive would only join the old list and never
    // end its session.
    const auto waiters = std::move(*endWaiters_);
    endWaiters_.reset();
    for (const auto& waiter : waiters)
        waiter();
}

void LiveController::moveAnchor(int dx, int dy) {
    // When there is no next anchor in that direction, an overlay with a non-zero offset is snapped
    // to its current anchor instead; with both offsets zero nothing changes.
    if (const auto next = core::moved(settings_.anchor(), dx, dy))
        settings_.snap(*next);
    else if (settings_.offsetX() != 0 || settings_.offsetY() != 0)
        settings_.snap(settings_.anchor());
}

void LiveController::handle(HotkeyAction action) {
    // The shortcuts stay registered until finishEndLive, so one can still be pressed after the
    // session has ended; it is ignored.
    if (!live_ || live_->state().hasEnded())
        return;
    auto& live = *live_;
    switch (action) {
    case HotkeyAction::moveUp:
        // A positive dy means up, the opposite of screen coordinates.
        return moveAnchor(0, 1);
    case HotkeyAction::moveDown:
        return moveAnchor(0, -1);
    case HotkeyAction::moveLeft:
        return moveAnchor(-1, 0);
    case HotkeyAction::moveRight:
        return moveAnchor(1, 0);
    case HotkeyAction::answer:
        return live.requestAnswer();
    case HotkeyAction::screenAnswer:
        // The overlay may have moved to another screen since the last note, so the box is
        // refreshed before the session is asked to use the screen.
        noteOverlayDisplay();
        return live.requestScreenAnswer();
    case HotkeyAction::toggleChat:
        return live.toggleChat();
    case HotkeyAction::attachScreen:
        noteOverlayDisplay();
        return live.attachScreenToChat();
    case HotkeyAction::toggleHidden:
        return live.toggleHidden();
    case HotkeyAction::previousAnswer:
        return live.showPreviousAnswer();
    case HotkeyAction::nextAnswer:
        return live.showNextAnswer();
    case HotkeyAction::scrollUp:
        return live.scrollAnswer(core::ScrollDirection::up);
    case HotkeyAction::scrollDown:
        return live.scrollAnswer(core::ScrollDirection::down);
    case HotkeyAction::clearAnswers:
        return live.clearAnswers();
    case HotkeyAction::clearTranscript:
        return live.clearTranscript();
    }
}

void LiveController::refreshHotkeys() {
    const auto all = core::allCases<HotkeyAction>();
    // Releasing every action first lets this method be called at any time: what gets registered
    // depends only on the present state, not on earlier calls.
    hotkeys_->unregisterActions(QList<HotkeyAction>(all.begin(), all.end()));
    if (!live_ || !settings_.globalShortcutsEnabled()) {
        setUnregisteredShortcuts({});
        return;
    }
    auto failed = hotkeys_->registerActions(moveActions() + liveActions());
    // An empty list is stored as well, which clears failures left from an earlier attempt.
    setUnregisteredShortcuts(failed);
    if (failed.isEmpty())
        return;
    QStringList keys;
    for (const auto action : failed)
        keys.append(display(action));
    live_->show(QStringLiteral("Some shortcuts are in use by another app: ") +
                keys.join(QStringLiteral(", ")));
}

void LiveController::moveOverlayToNextScreen() {
    if (overlay_)
        overlay_->moveToNextScreen();
    // The window lands on its new screen after this turn of the loop.
    scheduler_.post(weakly(self_, [](LiveController& model) { model.noteOverlayDisplay(); }));
}

QVariantMap LiveController::overlayDiagnostics() const {
    if (!overlay_)
        return {{QStringLiteral("exists"), false}};
    return overlay_->diagnostics();
}

bool LiveController::writeOverlaySnapshot(const QString& path) const {
    if (!overlay_)
        return false;
    const auto image = overlay_->snapshot();
    if (image.isNull())
        return false;
    // QSaveFile replaces the target only on commit, so if opening or encoding fails, a file
    // already at that path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace velmo::app
