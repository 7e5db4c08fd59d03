/*
 * Renders a fixed sequence of named pictures from demo records and returns their names, or the
 * first error. One SceneRun owns the stage, and its scenes share the settings, the database and a
 * live session, each starting from the state the one before left. The overlay scenes need the live
 * session, the window scenes end it, and the screen scenes finish by erasing all records. The
 * order in run() is therefore part of the result: moving a scene changes the pictures after it.
 */
#include "Diagnostics/SnapshotScenes.h"

#include "App/MeetingPromptView.h"
#include "Diagnostics/DemoData.h"
#include "Diagnostics/DemoLiveSession.h"
#include "Diagnostics/PracticePreviewEngine.h"
#include "Diagnostics/PreviewEngine.h"
#include "Diagnostics/PreviewScreen.h"
#include "Diagnostics/SnapshotStage.h"
#include "Diagnostics/Snapshots.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Screens/Practice/PracticeSetupView.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Settings/SettingsView.h"
#include "Screens/SignIn/SignInView.h"

#include <QCoreApplication>
#include <QScrollArea>

namespace velmo::app {

namespace {

constexpr QSize overlaySize(1440, 860);
constexpr QSize windowSize(1000, 690);
constexpr QSize editorSize(880, 900);
constexpr QSize reviewSize(800, 620);
// The height is a minimum; wholeSettingsPage() raises it when the page needs more.
constexpr QSize settingsSize(1000, 2150);
constexpr auto light = ColorScheme::light;
constexpr auto dark = ColorScheme::dark;

// Drops the value and keeps only success or the error text, so database calls with different value
// types all fit the run's own error type.
template <typename T>
core::Expected<void, SnapshotError> stored(const core::Expected<T, core::SQLiteError>& result) {
    if (!result) {
        return core::Unexpected{SnapshotError{result.error().description()}};
    }
    return {};
}

// The settings page is meant to fit its picture whole; where the page is taller than the picture
// (it has more rows here), the picture grows to the page's height instead of cutting it off.
QSize wholeSettingsPage(QWidget& shell) {
    // With this attribute show() lays the page out without a window appearing. Layout requests are
    // posted events, so they are sent before anything is measured; heights read earlier could be
    // stale.
    shell.setAttribute(Qt::WA_DontShowOnScreen);
    shell.resize(settingsSize);
    shell.show();
    QCoreApplication::sendPostedEvents();
    const auto* page = shell.findChild<SettingsView*>();
    const auto* scroll = page ? page->findChild<QScrollArea*>() : nullptr;
    // The part of the page that would need scrolling. Content 2300 high in a viewport of 2100
    // hides 200, so the picture becomes 2350 high. Content that fits gives zero or less, which is
    // clamped to 0 below, and a missing page or scroll area counts as 0 too.
    const int hidden =
        scroll && scroll->widget() ? scroll->widget()->height() - scroll->viewport()->height() : 0;
    shell.hide();
    return {settingsSize.width(), settingsSize.height() + std::max(0, hidden)};
}

// Stops the run at the first failure, passing it on.
#define VELMO_TRY(expression)                                                                                \
    do {                                                                                                     \
        if (auto outcome = (expression); !outcome)                                                           \
            return core::Unexpected{outcome.error()};                                                        \
    } while (false)

// Sessions are saved before the segments and messages that carry the meeting's id. The interview
// gets no transcript here; its speech is fed to the live session in run().
core::Expected<void, SnapshotError> saveDemoRecords(core::Database& database, double base,
                                                    const core::Session& interview,
                                                    const core::Session& meeting) {
    VELMO_TRY(stored(database.saveSession(interview)));
    VELMO_TRY(stored(database.saveSession(meeting)));
    VELMO_TRY(stored(database.saveSession(DemoData::salesSession(base))));
    VELMO_TRY(stored(database.saveBackground(DemoData::savedBackground(base))));
    for (const auto& segment : DemoData::meetingTranscript(meeting.id, base)) {
        VELMO_TRY(stored(database.saveSegment(segment)));
    }
    for (const auto& message : DemoData::meetingAnswers(meeting.id, base)) {
        VELMO_TRY(stored(database.saveMessage(message)));
    }
    return {};
}

class SceneRun {
public:
    SceneRun(const QDir& folder, std::shared_ptr<core::Database> database)
        : stage_(folder, std::move(database)) {}

    core::Expected<QStringList, SnapshotError> run();

private:
    core::Expected<void, SnapshotError> overlayScenes();
    core::Expected<void, SnapshotError> practiceScenes();
    core::Expected<void, SnapshotError> windowScenes();
    core::Expected<void, SnapshotError> screenScenes();
    core::Expected<void, SnapshotError> signInScenes();

    // Declared first and so destroyed last: the live session below is built on this stage's
    // settings, database, clock and scheduler.
    SnapshotStage stage_;
    core::Session interview_;
    core::Session meeting_;
    core::Session secondInterview_;
    std::shared_ptr<core::LiveSession> live_;
};

core::Expected<QStringList, SnapshotError> SceneRun::run() {
    auto& database = *stage_.database();
    // One base time for the demo records, so their distances from each other do not depend on how
    // long the saving takes.
    const double base = stage_.clock().now();
    interview_ = DemoData::interviewSession(base);
    meeting_ = DemoData::meetingSession(base);
    VELMO_TRY(saveDemoRecords(database, base, interview_, meeting_));
    // The model is built after the records are saved, so they are there for it to read from the
    // start.
    stage_.buildModel();
    Snapshots::pause(0.5);

    auto& scheduler = stage_.scheduler();
    live_ = DemoLiveSession::make(
        interview_, stage_.settings(), stage_.database(), stage_.clock(), scheduler,
        [&scheduler] { return std::make_shared<PreviewEngine>(DemoData::liveAnswer, scheduler); }, nullptr);
    DemoLiveSession::start(*live_, std::nullopt);
    // Taken back from the live state, so whatever start() changed is also in the copy that the
    // practice, review and editor scenes use.
    interview_ = live_->state().session();
    for (const auto& [update, speaker] : DemoData::liveSpeech()) {
        live_->ingest(update, speaker);
    }
    // The speech has to be ingested before the answer is requested. The wait then lasts until
    // generation stops, so that the first overlay picture does not catch a half-written answer.
    live_->requestAnswer();
    DemoLiveSession::waitUntil([this] { return !live_->state().isGenerating(); });
    stage_.model().setLive(live_);
    stage_.model().reload();

    VELMO_TRY(overlayScenes());
    VELMO_TRY(practiceScenes());
    VELMO_TRY(windowScenes());
    VELMO_TRY(screenScenes());
    VELMO_TRY(signInScenes());
    return stage_.names();
}

// Settings and live session keep their values from one picture to the next, so each block also
// undoes what the last one set: the third returns to the dark theme, minimises the transcript
// again, closes the chat and empties its draft. The stage's own scheme is dark throughout; only
// the overlay's theme changes.
core::Expected<void, SnapshotError> SceneRun::overlayScenes() {
    auto& settings = stage_.settings();
    VELMO_TRY(stage_.render(stage_.overlayStack(*live_), overlaySize, dark,
                            QStringLiteral("overlay-answer-dark.png")));

    settings.setOverlayTheme(core::ThemeChoice::light);
    settings.setTranscriptMinimized(false);
    settings.setOverlayOpacity(90);
    live_->setChatOpen(true);
    live_->setChatDraft(DemoData::chatDraft);
    VELMO_TRY(stage_.render(stage_.overlayStack(*live_), overlaySize, dark,
                            QStringLiteral("overlay-transcript-chat-light.png")));

    settings.setOverlayTheme(core::ThemeChoice::dark);
    settings.setTranscriptMinimized(true);
    settings.setOverlayOpacity(80);
    settings.setAutoAnswer(true);
    live_->toggleAutoAnswer();
    live_->toggleAutoAnswer();
    live_->setChatOpen(false);
    live_->setChatDraft(QString());
    settings.snap(core::OverlayAnchor::bottomRight);
    VELMO_TRY(stage_.render(stage_.overlayStack(*live_), overlaySize, dark,
                            QStringLiteral("overlay-bottom-right-autoanswer.png")));

    settings.snap(core::OverlayAnchor::topCenter);
    live_->setHidden(true);
    VELMO_TRY(
        stage_.render(stage_.overlayStack(*live_), overlaySize, dark, QStringLiteral("overlay-hidden.png")));

    // The session has to be visible again before the picker is shown. Picking is still on when
    // this method returns, and practiceScenes() begins by turning it off.
    live_->setHidden(false);
    live_->setPickingPosition(true);
    return stage_.render(stage_.overlayStack(*live_), overlaySize, dark,
                         QStringLiteral("overlay-position-picker.png"));
}

// Runs a second session over the same interview, settings and database while the live one still
// exists. It has its own engine and, unlike the live session, a demo screen to share.
core::Expected<void, SnapshotError> SceneRun::practiceScenes() {
    auto& settings = stage_.settings();
    auto& scheduler = stage_.scheduler();
    live_->setPickingPosition(false);
    settings.setAutoAnswer(false);
    auto practice = DemoLiveSession::make(
        interview_, settings, stage_.database(), stage_.clock(), scheduler,
        [&scheduler] { return std::make_shared<PracticePreviewEngine>(scheduler); },
        std::make_shared<PreviewScreen>(scheduler));
    // Set before the session starts, so it holds from the first question on; the states below are
    // then reached by explicit calls.
    settings.setPracticeAutoAdvance(false);
    DemoLiveSession::start(*practice, DemoData::practiceSetup());
    // Makes a condition for waitUntil(). The session is captured by reference and read afresh at
    // each test; the wanted state is copied, because the parameter is gone once this outer lambda
    // returns.
    const auto reaches = [&practice](core::PracticeState state) {
        return [&practice, state] { return practice->state().practice() == state; };
    };
    // Each call below acts on the state just waited for: finishing the answer leads from listening
    // to waitingForScreen, and sharing the screen leads on to coding. Calling without the wait
    // could reach a session that is not there yet.
    DemoLiveSession::waitUntil(reaches(core::PracticeState::listening));
    practice->finishPracticeAnswer();
    DemoLiveSession::waitUntil(reaches(core::PracticeState::waitingForScreen));
    VELMO_TRY(stage_.render(stage_.overlayStack(*practice), overlaySize, dark,
                            QStringLiteral("overlay-practice-share-screen.png")));
    practice->sharePracticeScreen();
    DemoLiveSession::waitUntil(reaches(core::PracticeState::coding));
    VELMO_TRY(stage_.render(stage_.overlayStack(*practice), overlaySize, dark,
                            QStringLiteral("overlay-practice-coding.png")));
    DemoLiveSession::end(*practice);
    return {};
}

core::Expected<void, SnapshotError> SceneRun::windowScenes() {
    auto& model = stage_.model();
    auto& pages = stage_.pages();
    VELMO_TRY(stage_.render(stage_.shell(model, pages, route::Sessions{}, light), windowSize, light,
                            QStringLiteral("shell-sessions.png")));
    VELMO_TRY(stage_.render(stage_.shell(model, pages, route::Sessions{}, dark), windowSize, dark,
                            QStringLiteral("shell-sessions-dark.png")));
    // Has to come before the session is detached and ended below, because this picture shows the
    // review of an interview that is still live.
    VELMO_TRY(stage_.render(stage_.shell(model, pages, route::Review{interview_.id}, light), windowSize,
                            light, QStringLiteral("shell-review-live.png")));
    // The model lets go of the session before it ends, and reloads only afterwards, so that it
    // reads the records as the end left them.
    model.setLive(nullptr);
    DemoLiveSession::end(*live_);

    model.reload();
    auto draft = interview_;
    // The copy was taken from a session that had already started; the editor gets it as one that
    // is still to begin.
    draft.status = core::SessionStatus::ready;
    model.setDraft(draft);
    for (const int step : {0, 1}) {
        auto* editor = new SessionEditorView(model, stage_.settings(), step, stage_.pages().chooser(),
                                             stage_.pages().importer());
        VELMO_TRY(stage_.render(SnapshotStage::overWindowBackground(editor), editorSize, light,
                                step == 0 ? QStringLiteral("shell-editor-details.png")
                                          : QStringLiteral("shell-editor-preferences.png")));
    }
    return {};
}

core::Expected<void, SnapshotError> SceneRun::screenScenes() {
    auto& model = stage_.model();
    auto& pages = stage_.pages();
    auto& settings = stage_.settings();
    secondInterview_ = DemoData::secondInterviewSession(stage_.clock().now());
    // The route carries only the id, so the session must be saved and the model reloaded before
    // the connect page can find it.
    VELMO_TRY(stored(stage_.database()->saveSession(secondInterview_)));
    model.reload();

    VELMO_TRY(stage_.render(stage_.shell(model, pages, route::Connect{secondInterview_.id}, light),
                            windowSize, light, QStringLiteral("shell-connect.png")));
    settings.setPracticeTopics(DemoData::practiceTopics);
    // The two empty callbacks make the view's commands do nothing.
    auto* setup = new PracticeSetupView(
        settings, model.permissions(), secondInterview_, [] {}, [] {});
    VELMO_TRY(stage_.render(SnapshotStage::overWindowBackground(setup), QSize(560, 760), light,
                            QStringLiteral("practice-setup.png")));

    // All three tabs show the meeting, the session that saveDemoRecords() gave a transcript and
    // answers. The answers tab is the one drawn dark.
    const std::pair<ReviewTab, QString> tabs[] = {
        {ReviewTab::transcript, QStringLiteral("shell-review-transcript.png")},
        {ReviewTab::notes, QStringLiteral("shell-review-notes.png")},
        {ReviewTab::answers, QStringLiteral("shell-review-answers-dark.png")},
    };
    for (const auto& [tab, name] : tabs) {
        const auto scheme = tab == ReviewTab::answers ? dark : light;
        VELMO_TRY(
            stage_.render(SnapshotStage::overWindowBackground(new SessionReviewView(model, meeting_, tab)),
                          reviewSize, scheme, name));
    }

    VELMO_TRY(stage_.render(stage_.shell(model, pages, route::Backgrounds{}, light), windowSize, light,
                            QStringLiteral("shell-backgrounds.png")));
    auto settingsShell = stage_.shell(model, pages, route::Settings{}, light);
    // Measures the very shell that is rendered next, and must do so before std::move hands it
    // over.
    const QSize settingsPicture = wholeSettingsPage(*settingsShell);
    VELMO_TRY(stage_.render(std::move(settingsShell), settingsPicture, light,
                            QStringLiteral("shell-settings.png")));

    // Comes last because the earlier pictures need the records. The reload makes the model notice
    // that they are gone, and the sign-in scenes then run on the emptied database.
    VELMO_TRY(stored(stage_.database()->eraseAll()));
    model.reload();
    return stage_.render(stage_.shell(model, pages, route::Sessions{}, light), windowSize, light,
                         QStringLiteral("shell-empty.png"));
}

core::Expected<void, SnapshotError> SceneRun::signInScenes() {
    auto account = stage_.makeAccount(std::nullopt);
    VELMO_TRY(stage_.render(std::make_unique<SignInView>(*account), windowSize, light,
                            QStringLiteral("signin-email.png")));
    // Puts the account straight into the code step with an error showing, without going through
    // the email step.
    account->preview(SignInStep::enterCode(DemoData::personEmail), DemoData::codeError);
    VELMO_TRY(stage_.render(std::make_unique<SignInView>(*account), windowSize, dark,
                            QStringLiteral("signin-code-dark.png")));

    // A separate account, model and set of pages for the signed-in picture. The model receives a
    // plain pointer to the account and the pages refer to the model, so they are declared in this
    // order and destroyed in reverse.
    auto signedIn = stage_.makeAccount(DemoData::signedInSession());
    signedIn->preview(SignInStep::enterEmail(), std::nullopt);
    auto second = stage_.makeModel(signedIn.get());
    const auto secondPages = stage_.makePages(*second);
    VELMO_TRY(stage_.render(stage_.shell(*second, *secondPages, route::Settings{}, light), QSize(1000, 900),
                            light, QStringLiteral("shell-settings-account.png")));

    auto* prompt = new MeetingPromptView(
        DemoData::meetingApp, [] {}, [] {});
    return stage_.render(SnapshotStage::overDesktop(prompt, 20), QSize(360, 150), light,
                         QStringLiteral("meeting-prompt.png"));
}

#undef VELMO_TRY

} // namespace

// The database is created here and lives in memory only, so eraseAll() in the screen scenes
// reaches nothing but demo records.
core::Expected<QStringList, SnapshotError> SnapshotScenes::renderAll(const QDir& folder) {
    auto database = core::Database::inMemory();
    if (!database) {
        return core::Unexpected{SnapshotError{database.error().description()}};
    }
    return SceneRun(folder, *database).run();
}

} // namespace velmo::app
