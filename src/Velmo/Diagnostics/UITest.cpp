/*
 * Drives the running application through a live session and a practice interview and writes a JSON
 * report of what it saw. run() performs the steps in a fixed order in which later checks build on
 * the state left by earlier ones, such as the number of answers or the overlay's anchor. Outcomes
 * gather in results_ and the names of failed checks in failures_; write() turns both into the
 * report and the exit status. Waits run the main loop with a time limit, so the application goes
 * on working and a step that never finishes shows up as a failed check.
 */
#include "Diagnostics/UITest.h"

#include "Diagnostics/MainLoopWait.h"
#include "Model/AppModel.h"
#include "Overlay/MenuButton.h"
#include "Overlay/MicrophoneMenu.h"
#include "Overlay/MoreMenu.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/OverlayWindowController.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Review/TranscriptTab.h"
#include "Services/HotkeyManager.h"
#include "Services/InterviewerVoice.h"

#include <Export/JsonWriter.h>
#include <Export/SessionExporter.h>
#include <Live/LiveSession.h>
#include <Models/EnumText.h>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QTimeZone>
#include <Runtime/SystemClock.h>
#include <Storage/Database.h>
#include <Text/TextRules.h>
#include <cmath>
#include <cstdio>

namespace velmo::app {

namespace {

using nlohmann::json;

constexpr double generationLimit = 90;
const QString demoCompany = QStringLiteral("Corvane Systems");

// Rounds for the report: 1.2345 becomes 123.45, then 123, then 1.23.
double hundredths(double seconds) {
    return std::round(seconds * 100) / 100;
}

double now() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Goes through JSON text to get from Qt's values to the report's type. The last argument turns
// parse exceptions off; text that can't be parsed gives a discarded value, which the readers below
// treat as an object without keys.
json toJson(const QVariantMap& map) {
    const QByteArray bytes = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
    return json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

// A missing key, another type or a value that is no object all read as false. contains() has to
// come first, because reading a missing key from a const object is undefined. Checks that want a
// false value must therefore test for the key themselves.
bool isTrue(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// Only whole numbers count; a value parsed as floating point, such as 3.5, gives an empty
// optional.
std::optional<long long> integer(const json& object, const char* key) {
    if (object.is_object() && object.contains(key) && object[key].is_number_integer()) {
        return object[key].get<long long>();
    }
    return std::nullopt;
}

std::optional<std::string> text(const json& object, const char* key) {
    if (object.is_object() && object.contains(key) && object[key].is_string()) {
        return object[key].get<std::string>();
    }
    return std::nullopt;
}

bool coversUsableScreen(const json& diagnostics) {
    return text(diagnostics, "frame") == text(diagnostics, "screenVisibleFrame");
}

// A failed read becomes an empty list, so the run goes on and the check that counts the entries
// fails instead.
template <typename List> List orEmpty(core::Expected<List, core::SQLiteError> read) {
    return read ? std::move(*read) : List();
}

} // namespace

UITest::UITest(AppModel& model, QString reportPath, MainWindow mainWindow)
    : model_(model), reportPath_(std::move(reportPath)), mainWindow_(std::move(mainWindow)) {}

// Selects the first transcript line with a simulated drag, copies it with Ctrl+C and compares the
// clipboard with the line's text. It needs the main window to be showing a session review, and
// answers false when the window, the review or a filled list is missing.
bool UITest::copiesATranscriptLine() const {
    QWidget* window = mainWindow_();
    auto* review = window ? window->findChild<SessionReviewView*>() : nullptr;
    if (!review) {
        return false;
    }
    review->setTab(ReviewTab::transcript);
    TranscriptTab* tab = nullptr;
    MainLoopWait::until(
        [&] {
            // The tab may take a while to appear with its list, so each poll searches the review's
            // children again and takes one that is visible and shows its list.
            for (auto* candidate : review->findChildren<TranscriptTab*>())
                if (candidate->isVisible() && candidate->showsList())
                    tab = candidate;
            return tab != nullptr;
        },
        5);
    if (!tab || tab->listView()->model()->rowCount() == 0) {
        return false;
    }
    QListView* list = tab->listView();
    const QModelIndex first = list->model()->index(0, 0);
    const QRect row = list->visualRect(first);
    QWidget* viewport = list->viewport();
    // Events go straight to the widget, so the real pointer and the keyboard focus don't matter.
    // Mouse events are sent to the viewport, where an item view receives them, and the key press
    // further down to the list itself.
    const auto mouse = [viewport](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    // From before the line's first character to past its last.
    const QPoint start(row.left() + 1, row.top() + 1);
    // QRect::right() is already the last column inside: a row 300 wide from x = 0 has right() at
    // 299, so the drag ends at 298.
    const QPoint end(row.right() - 1, row.bottom() - 1);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, row.center(), Qt::LeftButton);
    mouse(QEvent::MouseMove, end, Qt::LeftButton);
    // On a release Qt's button state no longer includes the button let go, hence NoButton here.
    mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
    // Cleared first, so that text left from an earlier copy can't pass for this one.
    QGuiApplication::clipboard()->clear();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(list, &copy);
    const QString expected = first.data().toString();
    MainLoopWait::until([&] { return QGuiApplication::clipboard()->text() == expected; }, 2);
    // An empty line is refused, since the cleared clipboard would equal it without anything having
    // been copied.
    return !expected.isEmpty() && QGuiApplication::clipboard()->text() == expected;
}

void UITest::check(const char* name, bool passed) {
    results_[name] = passed;
    if (!passed) {
        failures_.append(QString::fromUtf8(name));
    }
}

// The name gets a text instead of true or false and joins a separate list, so it never counts as a
// failure.
void UITest::notApplicable(const char* name) {
    results_[name] = "not applicable";
    results_["notApplicable"].push_back(name);
}

bool UITest::mainWindowVisible() const {
    const QWidget* window = mainWindow_();
    return window && window->isVisible();
}

// -1 stands for both a missing window and a window whose state could not be read.
int UITest::mainWindowSharingState() const {
    const QWidget* window = mainWindow_();
    return window ? OverlayWindowController::windowServerSharingState(window).value_or(-1) : -1;
}

json UITest::overlayDiagnostics() const {
    return toJson(model_.overlayDiagnostics());
}

bool UITest::anyShortcutRegistered() const {
    const auto cases = core::allCases<HotkeyAction>();
    return std::any_of(cases.begin(), cases.end(),
                       [this](HotkeyAction action) { return model_.hotkeys().isRegistered(action); });
}

// Waits until generating ends, the session disappears or the time is up; the caller has to look at
// the session to learn which. firstTextSeconds_ is reset on every call, even when `noteFirstText`
// is false, so its value must be put in the report before the next wait.
void UITest::waitWhileGenerating(double seconds, bool noteFirstText) {
    const double start = now();
    firstTextSeconds_ = -1;
    MainLoopWait::until(
        [&] {
            // Asked anew on each poll, because the session may end during the wait.
            core::LiveSession* live = model_.live();
            if (!live || !live->state().isGenerating()) {
                return true;
            }
            if (noteFirstText && firstTextSeconds_ < 0) {
                const auto current = live->currentMessage();
                if (current && !current->content.isEmpty()) {
                    // Set once, at the first poll that sees text, so it is as fine as the polling.
                    // It stays -1 if generating ended before any poll saw text.
                    firstTextSeconds_ = hundredths(now() - start);
                }
            }
            return false;
        },
        seconds);
}

// Opens both toolbar menus in turn and compares a pixel of the screen with the same pixel of the
// menu's own drawing. The pixel lies where the menu covers an overlay panel, so a panel drawn
// above the menu would show its own colour there.
void UITest::checkMenusOnTop() {
    OverlayPanel* panel = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<OverlayPanel*>(window); candidate && candidate->isVisible()) {
            panel = candidate;
        }
    }
    auto* toolbar = panel ? panel->findChild<OverlayToolbar*>() : nullptr;
    // Without a visible overlay or a toolbar both entries are null, and both checks are recorded
    // as failed rather than left out.
    const std::pair<const char*, MenuButton*> menus[] = {
        {"moreMenuOnTop", toolbar ? static_cast<MenuButton*>(toolbar->moreMenu()) : nullptr},
        {"microphoneMenuOnTop", toolbar ? static_cast<MenuButton*>(toolbar->microphoneMenu()) : nullptr}};
    const auto screenRect = [](const QWidget* widget) {
        return widget && widget->isVisible() ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
                                             : QRect();
    };
    QList<const QWidget*> covered;
    if (panel) {
        covered.append(panel->findChild<OverlayRootView*>()
                           ? panel->findChild<OverlayRootView*>()->answerPanel()
                           : nullptr);
        covered.append(panel->findChild<TranscriptPanel*>());
        covered.append(panel->findChild<TranscriptStrip*>());
    }
    for (const auto& [name, button] : menus) {
        if (!button) {
            check(name, false);
            continue;
        }
        QMenu* menu = button->menu();
        button->click();
        MainLoopWait::until([menu] { return menu->isVisible(); }, 2);
        // Where the menu lies over a panel, the screen must show the menu's own pixels there.
        const QRect menuRect = screenRect(menu);
        QRect overlap;
        const char* over = "";
        for (const QWidget* piece : covered) {
            // The first piece that the menu overlaps wins. Hidden or missing pieces give no
            // overlap, and `over` is reported only if one was found.
            if (overlap.isEmpty() && piece) {
                overlap = menuRect.intersected(screenRect(piece));
                over = piece->metaObject()->className();
            }
        }
        // Without an overlap the menu's centre is sampled for the report only; the check fails in
        // that case.
        const QPoint sample = overlap.isEmpty() ? menuRect.center() : overlap.center();
        const QImage drawn = menu->grab().toImage();
        const auto pixelAt = [](const QImage& image, QPoint logical) {
            // Positions are logical and images count device pixels: at ratio 2 the point (10, 20)
            // is read at (20, 40).
            return image.pixelColor((QPointF(logical) * image.devicePixelRatio()).toPoint());
        };
        const QColor expected = pixelAt(drawn, menu->mapFromGlobal(sample));
        QScreen* screen = menu->screen();
        const auto menuShows = [&] {
            const QImage shown = screen->grabWindow(0).toImage();
            // The sample is in global coordinates and the grab starts at the screen's corner. On a
            // screen that begins at x = 1920, a sample at 2000 is read at 80.
            return pixelAt(shown, sample - screen->geometry().topLeft()) == expected;
        };
        // Being visible to Qt doesn't mean the pixels have reached the screen yet, so the
        // comparison is repeated for up to 3 seconds.
        const bool shown = menu->isVisible() && MainLoopWait::until(menuShows, 3);
        results_["menusOnTop"][name] = {
            {"over", overlap.isEmpty() ? "" : over}, {"x", sample.x()}, {"y", sample.y()}};
        check(name, shown && !overlap.isEmpty());
        menu->close();
        // The next menu is opened only once this one is gone or the limit has passed, so that the
        // two don't overlap in the grab.
        MainLoopWait::until([menu] { return !menu->isVisible(); }, 2);
    }
}

// Pictures go into the report's own folder, whatever the working directory is.
bool UITest::writeOverlayPicture(const QString& name) const {
    return model_.writeOverlaySnapshot(QFileInfo(reportPath_).absoluteDir().filePath(name));
}

QString UITest::latestInterviewerLine() const {
    const core::LiveSession* live = model_.live();
    if (!live) {
        return {};
    }
    const auto& turns = live->state().turns();
    // Searched from the end, because turns of the user may follow the interviewer's last one.
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
        if (turn->speaker == core::Speaker::them) {
            return turn->text;
        }
    }
    return {};
}

// The text as the last half-second of the session's speech.
void UITest::speakAsUser(const QString& words) {
    core::LiveSession* live = model_.live();
    if (!live) {
        return;
    }
    const auto& session = live->state().session();
    // Seconds since the session started: at 12 the words span 11.5 to 12, and at 0.2 the start is
    // held at 0. A session without a start time gives about 0.
    const double t = now() - session.startedAt.value_or(now());
    live->ingest(core::SpeechUpdate{words, true, std::max(0.0, t - 0.5), t}, core::Speaker::me);
}

// Ends the run at a step the rest depends on and still writes the report. With `dropped` the
// failure list names only this step, although the earlier outcomes stay in the results; `listed`
// keeps the earlier failures as well.
int UITest::endEarly(const char* error, const char* failure, EarlierFailures earlier) {
    results_["error"] = error;
    if (earlier == EarlierFailures::dropped) {
        failures_.clear();
    }
    failures_.append(QString::fromUtf8(failure));
    return write();
}

// Answers the exit status from write(), also when the run stops early. The order of the steps
// matters: the practice part reuses the draft, `started`, `ended` and `live` from the first part.
int UITest::run() {
    auto& settings = model_.settings();
    MainLoopWait::pause(0.8);

    // The main window and the privacy preference. X11 has no way to keep a window out of screen sharing: the
    // report says what the windows really are, and the checks of the exclusion are not made.
    results_["notApplicable"] = json::array();
    results_["notApplicableReason"] = "X11 cannot keep a window out of screen sharing";
    check("mainWindowVisible", mainWindowVisible());
    results_["excludedFromScreenSharing"] = json{{"mainWindow", false}};
    notApplicable("mainWindowExcludedFromScreenSharing");
    json states = json::array();
    // Two rounds of off and on give four states in the order the report's key names. They are
    // recorded and not checked.
    for (int round = 0; round < 2; ++round) {
        for (const bool hide : {false, true}) {
            settings.setHideFromScreenShare(hide);
            MainLoopWait::pause(0.35);
            states.push_back(mainWindowSharingState());
        }
    }
    results_["mainWindowSharingStatesOffOnOffOn"] = states;
    notApplicable("mainWindowPrivacyTogglesBothWays");
    check("mainWindowStillVisibleAfterPrivacyChanges", mainWindowVisible());

    // A live session.
    const auto engine = model_.makeEngine();
    results_["engine"] = engine ? utf8(engine->name()) : std::string();
    model_.beginNewSession(core::SessionKind::interview, QString());
    core::Session draft = model_.draft();
    draft.company = demoCompany;
    draft.role = QStringLiteral("Backend Engineer");
    draft.background = QStringLiteral("Seven years building payment systems in Go and Python.");
    draft.answerLength = core::AnswerLength::brief;
    model_.setDraft(draft);
    model_.saveDraft();
    // Saving the draft should lead to the connect step, and its route carries the new session's
    // ID. Any other route gives null.
    const auto* connect = std::get_if<route::Connect>(&model_.route());
    if (!connect) {
        return endEarly("saving the draft did not lead to the connect step", "sessionCreated",
                        EarlierFailures::dropped);
    }
    // Copied, because `connect` points into the model's route, which can change as the run goes
    // on.
    const QString sessionID = connect->sessionID;
    const auto created = model_.session(sessionID);
    check("sessionCreated", created && created->status == core::SessionStatus::ready);

    bool started = false;
    model_.startLive(sessionID, false, std::nullopt, [&] { started = true; });
    // The outcome of the wait is not used; whether the start worked is read from the live session
    // itself.
    MainLoopWait::until([&] { return started; }, 30);
    MainLoopWait::pause(0.8);
    core::LiveSession* live = model_.live();
    if (!live) {
        return endEarly("the live session did not start", "liveStarted", EarlierFailures::dropped);
    }
    check("liveStarted", live->state().session().status == core::SessionStatus::live);
    // A missing window would also read as not visible, so its existence is tested as well.
    check("mainWindowHiddenWhileLive", mainWindow_() && !mainWindowVisible());
    const json atStart = overlayDiagnostics();
    results_["overlayAtStart"] = atStart;
    check("overlayVisible", isTrue(atStart, "isVisible"));
    check("overlayCoversUsableScreen", coversUsableScreen(atStart));
    results_["excludedFromScreenSharing"]["overlay"] = isTrue(atStart, "excludedFromScreenSharing");
    notApplicable("overlayExcludedFromScreenSharing");
    check("overlayAboveNormalWindows", integer(atStart, "level").value_or(0) > 3);
    check("overlayOnAllSpacesAndFullScreen",
          isTrue(atStart, "joinsAllSpaces") && isTrue(atStart, "showsOverFullScreenApps"));
    check("overlayHasInteractivePieces", integer(atStart, "interactivePieces").value_or(0) > 1);
    check("clicksLandOnToolbar", isTrue(atStart, "pointOnToolbarIsInteractive"));
    // The key must be present, because isTrue() reads a missing one as false and the check would
    // then pass without a measurement.
    check("clicksPassThroughEmptyAreas", atStart.contains("pointInEmptyCornerIsInteractive") &&
                                             !isTrue(atStart, "pointInEmptyCornerIsInteractive"));
    // The qualified name is needed: the variable is already in scope in its own initialiser and
    // would hide the function.
    const auto& liveActions = app::liveActions();
    check("globalShortcutsRegistered",
          std::all_of(liveActions.begin(), liveActions.end(),
                      [this](HotkeyAction action) { return model_.hotkeys().isRegistered(action); }) &&
              model_.unregisteredShortcuts().isEmpty());
    json unavailable = json::array();
    for (const HotkeyAction action : model_.unregisteredShortcuts()) {
        unavailable.push_back(utf8(display(action)));
    }
    results_["shortcutsUnavailable"] = unavailable;

    // Shortcuts stay off for the rest of the run. The actions below are handed to the model
    // directly and don't depend on key grabs.
    settings.setGlobalShortcutsEnabled(false);
    MainLoopWait::pause(0.35);
    check("shortcutsReleasedWhenTurnedOff", !anyShortcutRegistered());

    // Final texts with changing speakers and separate times (0 to 2, 3 to 4 and 5 to 9 seconds),
    // so that they form three turns. The last one is a question for the answer requested next.
    live->ingest({QStringLiteral("Thanks for joining today."), true, 0, 2}, core::Speaker::them);
    live->ingest({QStringLiteral("Happy to be here."), true, 3, 4}, core::Speaker::me);
    live->ingest({QStringLiteral("What is the difference between a process and a thread?"), true, 5, 9},
                 core::Speaker::them);
    check("transcriptHasThreeTurns", live->state().turns().size() == 3);

    const double answerMark = now();
    model_.handle(HotkeyAction::answer);
    // Tested before the main loop runs again, so generating has to begin within handle() itself.
    check("answerStartsGenerating", live->state().isGenerating());
    waitWhileGenerating(generationLimit, true);
    // There may be no message at all; the report then gets "none", zeros and empty texts, and the
    // check fails.
    const auto answer = live->currentMessage();
    results_["answer"] = json{
        {"status", answer ? utf8(core::name(answer->status)) : "none"},
        {"engine", answer ? utf8(answer->engineName) : ""},
        {"question", answer ? utf8(answer->question) : ""},
        {"characters", answer ? core::text::graphemeCount(answer->content) : 0},
        {"secondsToFirstText", firstTextSeconds_},
        {"secondsTotal", hundredths(now() - answerMark)},
        {"error", answer ? utf8(answer->errorText.value_or(QString())) : ""},
        {"text", answer ? utf8(core::text::graphemePrefix(answer->content, 400)) : ""},
    };
    check("answerCompleted", answer && answer->status == core::AIMessageStatus::complete &&
                                 core::text::graphemeCount(answer->content) > 20);
    MainLoopWait::pause(0.5);
    results_["overlaySnapshot"] = writeOverlayPicture(QStringLiteral("ui-test-overlay.png"));
    checkMenusOnTop();

    model_.handle(HotkeyAction::toggleHidden);
    MainLoopWait::pause(0.35);
    check("hideShortcutHidesOverlay", live->state().isHidden());
    check("hiddenOverlayKeepsOneButton", integer(overlayDiagnostics(), "interactivePieces") == 1);
    model_.handle(HotkeyAction::toggleHidden);
    MainLoopWait::pause(0.35);
    check("hideShortcutShowsOverlayAgain", !live->state().isHidden());

    model_.handle(HotkeyAction::toggleChat);
    MainLoopWait::pause(0.35);
    check("chatShortcutOpensChat", live->state().isChatOpen());
    live->setChatDraft(QStringLiteral("Give me one follow-up question to ask them."));
    live->sendChat();
    waitWhileGenerating(generationLimit, false);
    const auto chat = live->currentMessage();
    // The chat reply has to be the second message, after the first answer, and the current one.
    // The navigation checks below count on these two entries.
    check("chatProducesSecondAnswer", live->state().messages().size() == 2 && chat &&
                                          chat->kind == core::AIMessageKind::chat &&
                                          chat->status == core::AIMessageStatus::complete);

    model_.handle(HotkeyAction::toggleChat);
    model_.handle(HotkeyAction::previousAnswer);
    // With two messages the chat reply is at index 1, so one step back gives 0 and one step
    // forward gives 1 again.
    check("previousAnswerShortcut", live->state().currentIndex() == 0);
    model_.handle(HotkeyAction::nextAnswer);
    check("nextAnswerShortcut", live->state().currentIndex() == 1);

    const auto anchorBefore = settings.anchor();
    model_.handle(HotkeyAction::moveRight);
    MainLoopWait::pause(0.35);
    // Passes only if the overlay started at the top centre, so the settings must hold that anchor
    // when the run begins. The next move goes on from the top right corner.
    check("moveShortcutChangesAnchor", anchorBefore == core::OverlayAnchor::topCenter &&
                                           settings.anchor() == core::OverlayAnchor::topRight);
    model_.handle(HotkeyAction::moveDown);
    MainLoopWait::pause(0.35);
    check("moveDownAnchorsToBottom", settings.anchor() == core::OverlayAnchor::bottomRight);
    results_["overlaySnapshotBottomRight"] =
        writeOverlayPicture(QStringLiteral("ui-test-overlay-bottom-right.png"));

    settings.snap(core::OverlayAnchor::topCenter);
    settings.setHideFromScreenShare(false);
    MainLoopWait::pause(0.35);
    results_["overlayPrivacyOff"] = overlayDiagnostics();
    notApplicable("privacyOffMakesOverlayShareable");
    results_["mainWindowSharingStateWithPrivacyOff"] = mainWindowSharingState();
    const std::pair<const char*, bool> toggles[] = {{"privacyOnHidesOverlayAgain", true},
                                                    {"privacyOffAgainMakesOverlayShareable", false}};
    // Nothing is checked in this loop. It switches the preference back and forth so that the
    // diagnostics below are read from an overlay that went through several changes.
    for (const auto& [name, hide] : toggles) {
        settings.setHideFromScreenShare(hide);
        MainLoopWait::pause(0.35);
        notApplicable(name);
    }
    settings.setHideFromScreenShare(true);
    MainLoopWait::pause(0.35);
    const json afterPrivacy = overlayDiagnostics();
    results_["overlayAfterPrivacyChanges"] = afterPrivacy;
    notApplicable("privacyOnAgainHidesOverlay");
    check("overlayIntactAfterPrivacyChanges",
          isTrue(afterPrivacy, "isVisible") && integer(afterPrivacy, "level").value_or(0) > 3 &&
              coversUsableScreen(afterPrivacy) &&
              integer(afterPrivacy, "interactivePieces").value_or(0) > 1 &&
              isTrue(afterPrivacy, "pointOnToolbarIsInteractive") && isTrue(afterPrivacy, "joinsAllSpaces"));

    // Clearing removes both messages, and the answer requested next becomes the only one. The
    // check on stored answers later expects exactly this one.
    model_.handle(HotkeyAction::clearAnswers);
    check("clearAnswersShortcut", live->state().messages().isEmpty());
    live->requestAnswer();
    waitWhileGenerating(generationLimit, false);

    bool ended = false;
    // `live` must not be used once the session has ended; the practice part fetches a new pointer.
    model_.endLive([&] { ended = true; });
    MainLoopWait::until([&] { return ended; }, 30);
    MainLoopWait::pause(0.6);
    check("liveEnded", model_.live() == nullptr);
    check("overlayClosed", !isTrue(overlayDiagnostics(), "exists"));
    check("shortcutsReleased", !anyShortcutRegistered());
    check("mainWindowBackAfterSession", mainWindowVisible());
    notApplicable("mainWindowHiddenFromSharingAfterSession");
    const auto stored = model_.session(sessionID);
    check("sessionMarkedEnded",
          stored && stored->status == core::SessionStatus::ended && stored->endedAt.has_value());
    auto& database = *model_.database();
    const auto segments = orEmpty(database.segments(sessionID));
    const auto messages = orEmpty(database.messages(sessionID));
    // The three lines fed in above, one segment for each; nothing else may have been transcribed.
    check("transcriptStored", segments.size() == 3);
    // Exactly one stored message, and a complete one: the two cleared answers must be gone from
    // the database too.
    check("answersStored", std::count_if(messages.begin(), messages.end(),
                                         [](const core::AIMessage& message) {
                                             return message.status == core::AIMessageStatus::complete;
                                         }) == 1 &&
                               messages.size() == 1);
    if (stored) {
        const QString markdown = core::SessionExporter::markdown(
            *stored, QList<core::TranscriptSegment>(segments.begin(), segments.end()),
            QList<core::AIMessage>(messages.begin(), messages.end()), QTimeZone::systemTimeZone(),
            core::SystemClock::shared());
        check("exportContainsTranscript", markdown.contains(u"process and a thread"));
    }
    // Relies on the main window now showing the review of the session that has just ended.
    check("transcriptLineSelectedAndCopied", copiesATranscriptLine());

    // A practice interview.
    model_.beginNewSession(core::SessionKind::interview, QString());
    draft = model_.draft();
    draft.company = demoCompany;
    draft.role = QStringLiteral("Backend Engineer");
    draft.background =
        QStringLiteral("Seven years building payment systems in Go and Python. Led a ledger migration.");
    model_.setDraft(draft);
    model_.saveDraft();
    const auto* practiceConnect = std::get_if<route::Connect>(&model_.route());
    if (!practiceConnect) {
        return endEarly("saving the practice draft did not lead to the connect step",
                        "practiceSessionCreated", EarlierFailures::listed);
    }
    const QString practiceID = practiceConnect->sessionID;
    // With automatic advance off, the test itself decides when an answer is over, through
    // finishPracticeAnswer().
    settings.setPracticeAutoAdvance(false);
    // The run makes no sound, so the voice check below looks at which source was used and not at
    // anything audible.
    model_.interviewerVoice().setVolume(0);
    const double practiceMark = now();
    started = false;
    model_.startLive(practiceID, false,
                     core::PracticeSetup(QStringLiteral("payments, databases"),
                                         core::PracticeRound::technical, core::PracticeDifficulty::medium, 2,
                                         0, false, QStringLiteral("Python")),
                     [&] { started = true; });
    MainLoopWait::until([&] { return started; }, 30);
    live = model_.live();
    if (!live) {
        return endEarly("the practice session did not start", "practiceStarted", EarlierFailures::listed);
    }
    check("practiceBarShown", live->state().practice().has_value());
    // Captures by reference, so it reads the state afresh on every poll. An empty practice state
    // compares as not listening.
    const auto listening = [&] { return live->state().practice() == core::PracticeState::listening; };
    MainLoopWait::until(listening, 45);
    const QString firstQuestion = latestInterviewerLine();
    const auto& voice = model_.interviewerVoice();
    const char* voiceSources[] = {"none", "cloud", "system"};
    // The names are picked by the enumerator's number, so the array has to follow the order of
    // InterviewerVoice::Source; a new or moved enumerator needs a change here.
    results_["practice"] = json{
        {"firstQuestion", utf8(firstQuestion)},
        {"secondsUntilListening", hundredths(now() - practiceMark)},
        {"voice", voiceSources[static_cast<int>(voice.lastSource())]},
        {"voiceSecondsOfAudio", hundredths(voice.lastDuration())},
        {"voiceError", utf8(voice.lastCloudError().value_or(QString()))},
    };
    check("practiceInterviewerAsked", listening() && live->practiceQuestionsAsked() == 1 &&
                                          core::text::graphemeCount(firstQuestion) > 10);
    check("practiceVoicePlayed", voice.lastSource() != InterviewerVoice::Source::none);
    results_["overlaySnapshotPractice"] = writeOverlayPicture(QStringLiteral("ui-test-overlay-practice.png"));

    MainLoopWait::pause(0.7);
    speakAsUser(
        QStringLiteral("I have spent seven years building payment systems, mostly in Go. Most recently I "
                       "led a ledger migration with no downtime."));
    // last() may not be called on an empty list, so the emptiness test has to come first.
    check("practiceAnswerHeard",
          !live->state().turns().isEmpty() && live->state().turns().last().speaker == core::Speaker::me);
    live->finishPracticeAnswer();
    // Listening alone is not enough, since the session was already listening for the first answer;
    // the count shows that the second question has been asked.
    MainLoopWait::until([&] { return listening() && live->practiceQuestionsAsked() == 2; }, 45);
    // Without a second question the latest line would still be the first one. The empty text then
    // fails the length test below.
    const QString secondQuestion = live->practiceQuestionsAsked() == 2 ? latestInterviewerLine() : QString();
    results_["practiceSecondQuestion"] = utf8(secondQuestion);
    check("practiceInterviewerFollowedUp", live->practiceQuestionsAsked() == 2 &&
                                               secondQuestion != firstQuestion &&
                                               core::text::graphemeCount(secondQuestion) > 10);

    MainLoopWait::pause(0.7);
    // This answer is left open on purpose of the next step: the session ends without
    // finishPracticeAnswer() being called for it.
    speakAsUser(QStringLiteral("We ran both ledgers in parallel, compared balances nightly, and cut over one "
                               "merchant group at a time."));
    ended = false;
    model_.endLive([&] { ended = true; });
    MainLoopWait::until([&] { return ended; }, 30);
    const auto practiceStored = model_.session(practiceID);
    check("practiceEnded",
          model_.live() == nullptr && practiceStored && practiceStored->status == core::SessionStatus::ended);

    std::optional<core::AIMessage> feedback;
    // The feedback may reach the database only after the session has ended, so the messages are
    // read again on every poll, for up to 90 seconds. If there were several summaries, the last
    // would be kept.
    MainLoopWait::until(
        [&] {
            for (const auto& message : orEmpty(database.messages(practiceID))) {
                if (message.kind == core::AIMessageKind::summary) {
                    feedback = message;
                }
            }
            return feedback.has_value();
        },
        90);
    results_["practiceFeedback"] = json{
        {"characters", feedback ? core::text::graphemeCount(feedback->content) : 0},
        {"engine", feedback ? utf8(feedback->engineName) : ""},
        {"text", feedback ? utf8(core::text::graphemePrefix(feedback->content, 600)) : ""},
    };
    check("practiceFeedbackWritten", feedback && feedback->question == u"Practice feedback" &&
                                         core::text::graphemeCount(feedback->content) > 200);

    // Recorded for whoever reads the report and not checked: a shortcut pressed by hand could have
    // changed the state under test.
    json pressed = json::array();
    for (const HotkeyAction action : model_.hotkeys().pressed()) {
        pressed.push_back(utf8(display(action)));
    }
    results_["shortcutsPhysicallyPressedDuringRun"] = pressed;
    return write();
}

// Answers 0 only if the report was written and no check failed; a failed check and a report that
// can't be written both give 1.
int UITest::write() {
    json failures = json::array();
    for (const QString& name : failures_) {
        failures.push_back(utf8(name));
    }
    results_["failures"] = failures;
    results_["passed"] = failures_.isEmpty();
    const auto bytes = core::JsonWriter::write(results_);
    QSaveFile file(reportPath_);
    // The conditions run in order, so nothing is opened without bytes to write. QSaveFile puts the
    // new report in place only on commit(), so an earlier one survives a failure before that.
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes + '\n') < 0 || !file.commit()) {
        std::fprintf(stderr, "talkzaffo: the interface test's report could not be written to %s: %s\n",
                     qPrintable(reportPath_), bytes ? qPrintable(file.errorString()) : "no JSON form");
        return 1;
    }
    return failures_.isEmpty() ? 0 : 1;
}

} // namespace velmo::app
