/*
 * Wires the application's parts together and carries out the session operations that span several
 * of them. The constructor builds the parts on one another, closes interrupted sessions, loads the
 * library and forwards the parts' signals as the model's own. Saving, deleting, duplicating,
 * erasing and exporting report failures in a banner. Writing notes runs from generateSummary
 * through a sign-in check to writeSummary, and endWriting closes it on success and failure alike;
 * summarising_ and writings_ track it by session id. Deferred callbacks made with weakly reach the
 * model through self_ and do nothing once it is gone.
 */
#include "Model/AppModel.h"

#include <AI/NotesWriter.h>
#include <AI/PromptBuilder.h>
#include <Export/StoredSessionExport.h>
#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>
#include <Models/SessionStatus.h>
#include <QFileInfo>
#include <QTimeZone>
#include <Transcript/TranscriptAssembler.h>

namespace velmo::app {

// One writing in progress. The writer stays null until sign-in succeeds, while done is filled
// before that check, so a refused sign-in still reaches the caller.
struct AppModel::SummaryWriting {
    std::unique_ptr<core::NotesWriter> writer;
    std::vector<std::function<void()>> done;
};

namespace {

// Marks a stored summary as practice feedback. generateSummary compares it exactly, so after a
// change here, feedback stored under the old text would be taken for plain notes.
const QString practiceFeedbackQuestion = QStringLiteral("Practice feedback");

// A failed read becomes an empty list, so callers treat it like a session with no rows.
template <typename T> QList<T> listOf(core::Expected<std::vector<T>, core::SQLiteError> rows) {
    if (!rows)
        return {};
    return QList<T>(rows->begin(), rows->end());
}

// Wraps an action so that it runs only while the model exists. The closure holds a weak pointer to
// the box around the model's address, hence the double dereference, and therefore doesn't keep
// that box alive.
template <typename Weak, typename Action> auto weakly(const Weak& weak, Action action) {
    return [weak = std::weak_ptr(weak), action = std::move(action)](auto&&... arguments) {
        if (auto self = weak.lock())
            action(**self, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here. The
// parts depend on it: draft_ takes library_, navigator_ takes draft_, and liveController_ takes
// all of these. self_ comes last, so makeOverlayHost may only be called once construction has got
// past it.
AppModel::AppModel(AppModelServices services, QObject* parent)
    : QObject(parent), settings_(services.settings), database_(std::move(services.database)),
      config_(std::move(services.config)), account_(services.account),
      saveLocations_(std::move(services.saveLocations)), clipboard_(std::move(services.clipboard)),
      speechRecognizer_(std::move(services.speechRecognizer)), permissions_(std::move(services.permissions)),
      clock_(services.clock), scheduler_(services.scheduler), banners_(scheduler_),
      engines_({settings_, config_, account_, std::move(services.directKey), std::move(services.engines),
                std::move(services.speechPlayer), std::move(services.systemVoice), scheduler_}),
      library_(database_, clock_), draft_(library_),
      navigator_(
          draft_, [this](const QString& id) { return session(id); }, settings_, clock_),
      liveController_({.settings = settings_,
                       .database = database_,
                       .clock = clock_,
                       .scheduler = scheduler_,
                       .engines = engines_,
                       .library = library_,
                       .navigator = navigator_,
                       .banners = banners_,
                       .hotkeys = std::move(services.hotkeys),
                       .meetingMonitor = std::move(services.meetingMonitor),
                       .audioBackend = std::move(services.audioBackend),
                       .overlays = std::move(services.overlays),
                       .screenCapturers = std::move(services.screenCapturers),
                       .overlayHost = [this](const QString& id) { return makeOverlayHost(id); }}),
      self_(std::make_shared<AppModel*>(this)) {
    draft_.replace(SessionLibrary::freshSession(core::SessionKind::interview, QString(),
                                                QStringLiteral("en-US"), core::AnswerLength::balanced,
                                                clock_.now()));
    // The key is read from engines_ because the one in services has been moved away by now. Either
    // a direct key or an account model makes this flag true.
    settings_.apply(config_, engines_.directKey().has_value() || account_);
    (void)database_->closeInterruptedSessions(clock_.now());
    // Loading follows the closing of interrupted sessions, so the lists are read from records
    // already brought up to date.
    library_.load();
    subscribe();
    loadLanguages();
}

AppModel::~AppModel() {
    // From here on weak callbacks fail to lock, before the members they would use are destroyed.
    self_.reset();
}

void AppModel::subscribe() {
    connect(&library_, &SessionLibrary::dataRevisionChanged, this, &AppModel::dataRevisionChanged);
    connect(&library_, &SessionLibrary::messagesChanged, this, &AppModel::messagesChanged);
    connect(&banners_, &BannerBoard::bannerChanged, this, &AppModel::bannerChanged);
    connect(&liveController_, &LiveController::liveChanged, this, &AppModel::liveChanged);
    connect(&liveController_, &LiveController::unregisteredShortcutsChanged, this,
            &AppModel::unregisteredShortcutsChanged);
    connect(&liveController_, &LiveController::detectedMeetingAppChanged, this,
            &AppModel::detectedMeetingAppChanged);
    connect(&liveController_, &LiveController::mainWindowWanted, this, &AppModel::mainWindowWanted);
    connect(&liveController_, &LiveController::mainWindowHideWanted, this, &AppModel::mainWindowHideWanted);
    connect(&liveController_, &LiveController::meetingPromptWanted, this, &AppModel::meetingPromptWanted);
    // The mode is passed explicitly, because without one generateSummary would go by the last
    // stored summary, and a first practice run would get plain notes.
    connect(
        &liveController_, &LiveController::practiceFeedbackWanted, this,
        [this](const core::Session& session) { generateSummary(session, SummaryMode::practiceFeedback); });
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this, [this] {
        // Posted, so listeners hear of the change on a later turn and not inside the setting's own
        // signal.
        scheduler_.post(weakly(self_, [](AppModel& model) { emit model.windowPrivacyWanted(); }));
    });
    if (account_)
        connect(account_, &AccountModel::changed, this, &AppModel::accountChanged);
}

void AppModel::setLanguages(QList<LanguageOption> languages) {
    languages_ = std::move(languages);
    emit languagesChanged();
}

void AppModel::saveDraft() {
    // Storage comes first: if it fails, neither the running session nor the route changes.
    if (auto saved = draft_.commit(); !saved) {
        show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    const auto& draft = draft_.session();
    if (liveController_.isLive(draft.id)) {
        // A running session holds its own record, which must receive the edits too. The draft
        // overwrites it whole, except for status and start and end times, which belong to the run:
        // a draft still marked ready must not reset a session under way.
        live()->updateSession([&draft](core::Session& record) {
            const auto status = record.status;
            const auto startedAt = record.startedAt;
            const auto endedAt = record.endedAt;
            record = draft;
            record.status = status;
            record.startedAt = startedAt;
            record.endedAt = endedAt;
        });
    }
    setRoute(Navigator::pageOf(draft));
}

void AppModel::deleteSession(const core::Session& session) {
    // A row of the list may be passed, which removing it destroys.
    const QString id = session.id;
    if (liveController_.isLive(id)) {
        show(QStringLiteral("End the session before deleting it."), true);
        return;
    }
    const auto deleted = library_.remove(id);
    if (!deleted) {
        show(QStringLiteral("The session could not be deleted: ") + deleted.error().description(), true);
        return;
    }
    // Route equality compares both the page and its id, so deleting one session leaves the review
    // of another open.
    const bool showsIt = route() == AppRoute{route::Connect{id}} || route() == AppRoute{route::Review{id}};
    if (showsIt)
        setRoute(route::Sessions{});
    show(QStringLiteral("Session deleted"));
}

void AppModel::duplicate(const core::Session& session) {
    // The row passed in may be only a list entry, so the full record is looked up, with the row as
    // fallback.
    auto copy = this->session(session.id).value_or(session);
    copy.id = SessionLibrary::newID();
    // A session displayed as "Standup" becomes "Standup (copy)". The title is taken from what is
    // displayed, not from the raw field.
    copy.title = session.displayTitle() + QStringLiteral(" (copy)");
    copy.status = core::SessionStatus::ready;
    copy.createdAt = clock_.now();
    copy.startedAt.reset();
    copy.endedAt.reset();
    const auto saved = library_.save(copy);
    if (!saved) {
        show(QStringLiteral("The session could not be duplicated: ") + saved.error().description(), true);
        return;
    }
    setRoute(route::Connect{copy.id});
}

void AppModel::eraseAllData() {
    if (live()) {
        show(QStringLiteral("End the live session before erasing data."), true);
        return;
    }
    const auto erased = library_.eraseAll();
    if (!erased) {
        show(QStringLiteral("The data could not be erased: ") + erased.error().description(), true);
        return;
    }
    // The current page may name a session that no longer exists.
    setRoute(route::Sessions{});
    show(QStringLiteral("All sessions and saved backgrounds were erased"));
}

core::Expected<core::SavedBackground, core::SQLiteError>
AppModel::saveBackground(core::SavedBackground background) {
    return library_.saveBackground(std::move(background));
}

void AppModel::loadLanguages() {
    if (!speechRecognizer_)
        return;
    // Posted, so the constructor returns before the locales are queried and listeners can connect
    // before languagesChanged is emitted.
    scheduler_.post(weakly(self_, [](AppModel& model) {
        model.setLanguages(LanguageOption::make(model.speechRecognizer_->supportedLocales(),
                                                model.speechRecognizer_->installedLocales()));
    }));
}

QList<core::TranscriptTurn> AppModel::storedTurns(const QString& sessionID) const {
    return core::TranscriptAssembler(sessionID, {}, listOf(database_->segments(sessionID))).turns(false);
}

void AppModel::setSummarising(const QString& sessionID, bool writing) {
    if (writing)
        summarising_.insert(sessionID);
    else
        summarising_.remove(sessionID);
    emit summarisingChanged();
}

void AppModel::generateSummary(const core::Session& session, std::optional<SummaryMode> mode,
                               std::function<void()> done) {
    // A second request doesn't queue: its callback runs at once, while the first writing is still
    // going.
    if (summarising_.contains(session.id)) {
        if (done)
            done();
        return;
    }
    if (!mode) {
        const auto messages = listOf(database_->messages(session.id));
        // Searches from the newest message backwards. With feedback followed by two answers, the
        // answers are skipped and feedback is chosen; with no summary at all, plain notes are.
        const auto last = std::find_if(messages.rbegin(), messages.rend(), [](const auto& message) {
            return message.kind == core::AIMessageKind::summary;
        });
        const bool feedback = last != messages.rend() && last->question == practiceFeedbackQuestion;
        mode = feedback ? SummaryMode::practiceFeedback : SummaryMode::summary;
    }
    const auto turns = storedTurns(session.id);
    if (turns.isEmpty()) {
        show(QStringLiteral("There is no transcript to summarise."), true);
        if (done)
            done();
        return;
    }
    setSummarising(session.id, true);
    // The entry must exist before the sign-in check, since writeSummary looks it up with at(),
    // which throws when it is missing.
    auto& writing = writings_[session.id];
    writing = std::make_unique<SummaryWriting>();
    if (done)
        writing->done.push_back(std::move(done));
    // Session and turns are captured by value, as the answer may come after the caller's
    // references have ended.
    engines_.whenSignedIn([this, session, mode = *mode, turns](bool signedIn) {
        if (!signedIn)
            endWriting(session.id, signInReason);
        else
            writeSummary(session, mode, turns);
    });
}

void AppModel::writeSummary(const core::Session& session, SummaryMode mode,
                            const QList<core::TranscriptTurn>& turns) {
    auto& writing = *writings_.at(session.id);
    // Kept in the entry so that the writer outlives this call and lasts until endWriting.
    writing.writer = std::make_unique<core::NotesWriter>(database_, makeEngine(), clock_);
    const core::PromptBuilder::Mode prompt =
        mode == SummaryMode::summary ? core::PromptBuilder::Mode(core::PromptBuilder::Summary{})
                                     : core::PromptBuilder::Mode(core::PromptBuilder::PracticeFeedback{});
    // An outcome neither written nor failed means the writing was stopped, and gets the
    // cancellation text as its error.
    writing.writer->write(session, turns, prompt,
                          [this, id = session.id](core::NotesWriter::Outcome outcome) {
                              if (outcome.written)
                                  library_.noteMessagesStored(id);
                              else if (!outcome.error)
                                  outcome.error = notesCancelledText;
                              endWriting(id, std::move(outcome.error));
                          });
}

// Clears the mark and takes the entry out before running the callbacks, so a callback may start a
// new writing for the same session.
void AppModel::endWriting(const QString& sessionID, std::optional<QString> error) {
    if (error)
        show(*error, true);
    setSummarising(sessionID, false);
    auto node = writings_.extract(sessionID);
    if (node.empty())
        return;
    // This may run inside the engine's own report: its handles are let go on the next turn.
    std::shared_ptr<SummaryWriting> finished(std::move(node.mapped()));
    // The empty task exists only to hold a second reference, so the writer survives this call.
    scheduler_.post([finished] {});
    for (const auto& done : finished->done)
        done();
}

void AppModel::exportSession(const core::Session& session, core::ExportFormat format) {
    const core::StoredSessionExport exporter(database_, clock_, QTimeZone::systemTimeZone());
    const auto text = exporter.render(session, format);
    if (!text) {
        show(QStringLiteral("The export failed: ") + text.error(), true);
        return;
    }
    // Asked only after rendering succeeded, so a failed export opens no dialog. Choosing no path
    // ends quietly, without a banner.
    const auto path = saveLocations_->choose(exporter.suggestedFileName(session, format));
    if (!path)
        return;
    if (const auto saved = core::StoredSessionExport::save(*path, *text); !saved) {
        show(QStringLiteral("The export failed: ") + saved.error(), true);
        return;
    }
    show(QStringLiteral("Exported to ") + QFileInfo(*path).fileName());
}

void AppModel::copyTranscript(const core::Session& session) {
    QStringList lines;
    // Any speaker other than them is labelled as you. Two turns might give "Them: Hi" and "You:
    // Hello", with no line break after the last.
    for (const auto& turn : storedTurns(session.id))
        lines.append(
            (turn.speaker == core::Speaker::them ? QStringLiteral("Them: ") : QStringLiteral("You: ")) +
            turn.text);
    clipboard_->setText(lines.join(u'\n'));
    show(QStringLiteral("Transcript copied"));
}

OverlayHost AppModel::makeOverlayHost(const QString& sessionID) {
    const std::weak_ptr weak(self_);
    return {
        .endSession = weakly(self_, [](AppModel& model) { model.endLive(); }),
        .openMainWindow = weakly(self_,
                                 [sessionID](AppModel& model) {
                                     // The route is set first, so the window comes up on the
                                     // review.
                                     model.setRoute(route::Review{sessionID});
                                     model.showMainWindow();
                                 }),
        .moveToNextScreen = weakly(self_, [](AppModel& model) { model.moveOverlayToNextScreen(); }),
        .languages =
            [weak] {
                // Written out by hand because weakly discards the action's result, and this
                // callback must return a list even when the model is gone.
                if (auto self = weak.lock())
                    return (*self)->languages_;
                return QList<LanguageOption>();
            },
    };
}

} // namespace velmo::app
