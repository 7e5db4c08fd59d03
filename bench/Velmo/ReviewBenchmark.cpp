// The session review on the offscreen platform. ReviewFirstPaint opens the review of an ended
// session with 3,000 stored segments and 50 or 500 answers, on the transcript or the answers tab,
// and times building the page until its first paint is done; ReviewAnswersFill times the cards
// made after that first paint. LiveTranscriptUpdate keeps the transcript
// of a live session with 1,000 turns open and times one recognised update of the speaker's line
// until the list has repainted. Both report the median and the 95th percentile in milliseconds.
#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Model/AppModel.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Screens/Review/AnswersTab.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Review/TranscriptTab.h"
#include "Services/UnavailableKeyGrabber.h"
#include "Settings/InMemoryStore.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using velmo::bench::application;

using namespace velmo;
using SteadyClock = std::chrono::steady_clock;

// Sorts its own copy and takes the sample at index size * q, rounded down, without interpolating.
// Ten samples give index 5 for the median, the upper of the two middle values, and 9.5 cut to 9,
// the largest, for 0.95. The cap matters for q = 1, which would index one past the end. There must
// be at least one sample, since size() - 1 wraps around at zero.
double quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

// The double representation keeps fractions of a millisecond, and the steady clock doesn't jump
// when the system time is set.
double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

class SilentBackend final : public app::PermissionsBackend {
public:
    std::optional<bool> hasMicrophone() override { return std::nullopt; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override { return nullptr; }
    void playCheckSound() override {}
    std::optional<QString> openSoundSettings() override { return std::nullopt; }
};

// Never reports: the model's engine check stays pending while the event loop turns.
class SilentEngine final : public core::AnswerEngine {
public:
    QString name() const override { return QStringLiteral("silent"); }
    int contextTokenLimit() const override { return 4096; }
    bool acceptsImages() const override { return false; }
    core::Timer availability(std::function<void(core::EngineAvailability)>) override { return {}; }
    // Drops the request and the handlers and hands back a default-made stream, so no answer text
    // comes from here to disturb a timing.
    core::AnswerStream streamAnswer(const core::AnswerRequest&, core::AnswerStream::Handlers) override {
        return {};
    }
};

class SilentEngines final : public app::EngineFactory {
public:
    std::shared_ptr<core::AnswerEngine> onDevice() override { return std::make_shared<SilentEngine>(); }
    std::shared_ptr<core::AnswerEngine> openAICompatible(core::ModelServerConfiguration) override {
        return std::make_shared<SilentEngine>();
    }
};

// An application model over a database file in a temporary folder.
struct Application {
    Application()
        : database(core::Database::open(folder.filePath(QStringLiteral("bench.sqlite"))).value()),
          store(std::make_shared<core::InMemoryStore>()), settings(store) {
        config.engine = core::EngineChoice::onDevice;
    }

    // The first call builds the model and later calls return the same one. The benchmarks write
    // their session to the database before that first call, then look it up in the model by id.
    app::AppModel& model() {
        if (!model_)
            model_ = std::make_unique<app::AppModel>(app::AppModelServices{
                .settings = settings,
                .database = database,
                .config = config,
                .account = nullptr,
                .directKey = std::nullopt,
                .engines = std::make_shared<SilentEngines>(),
                .speechPlayer = nullptr,
                .systemVoice = nullptr,
                .saveLocations = nullptr,
                .clipboard = nullptr,
                .speechRecognizer = nullptr,
                .permissions = std::make_unique<app::Permissions>(std::make_unique<SilentBackend>(), store,
                                                                  scheduler, app::DesktopSession::none),
                .hotkeys =
                    std::make_unique<app::HotkeyManager>(std::make_unique<app::UnavailableKeyGrabber>()),
                .meetingMonitor = std::make_unique<app::MeetingMonitor>(
                    [] { return std::optional<std::vector<core::AudioInputProcess>>(); }, scheduler),
                .clock = clock,
                .scheduler = scheduler,
            });
        return *model_;
    }

    // The id is fixed, so a database holds one such session. An `ended` session gets an end time
    // three hours after its start; for another status `endedAt` keeps its default.
    core::Session session(core::SessionStatus status) {
        core::Session made;
        made.id = QStringLiteral("review");
        made.title = QStringLiteral("Staff engineer interview");
        made.company = QStringLiteral("Acme");
        made.languageIdentifier = QStringLiteral("en-US");
        made.saveTranscript = true;
        made.status = status;
        made.createdAt = 1'700'000'000;
        made.startedAt = made.createdAt;
        if (status == core::SessionStatus::ended)
            made.endedAt = made.createdAt + 3 * 3600;
        return made;
    }

    // Members are built from top to bottom and destroyed in reverse. The folder must come before
    // the database file opened in it and the store before the settings made from it, while the
    // model, declared last, goes first, before the scheduler and clock it was given.
    QTemporaryDir folder;
    core::EventLoopScheduler scheduler;
    core::SystemClock clock;
    std::shared_ptr<core::Database> database;
    std::shared_ptr<core::InMemoryStore> store;
    core::AppSettings settings;
    core::AppConfig config;
    std::unique_ptr<app::AppModel> model_;
};

// In the stored session both speakers say this; in the live one it belongs to `me` alone, and
// `them` says `question`.
const QString remark = QStringLiteral("We moved the billing service to a queue last spring, which cut the "
                                      "failed payments by half and let the team ship weekly again.");
// Different words for the other side, so that none of it is taken for an echo.
const QString question = QStringLiteral("How did the team decide which parts of the old system to keep, and "
                                        "who had the final say on the schedule?");

// Stores an ended session with 3,000 segments and `answerCount` answers.
core::Session storeEnded(Application& bench, int answerCount) {
    const auto session = bench.session(core::SessionStatus::ended);
    (void)bench.database->connection().transaction([&]() -> core::Expected<void, core::SQLiteError> {
        // One transaction holds the session and its rows, which spares SQLite a commit per row. A
        // failed save returns its error from the lambda and ends the storing there.
        if (auto saved = bench.database->saveSession(session); !saved)
            return saved;
        // Speakers take turns, so every segment is a turn of its own.
        for (int i = 0; i < 3000; ++i) {
            // Segments start four seconds apart and last three: segment 10 runs from 40 to 43
            // seconds after the session's creation and, being even, belongs to `them`.
            const double at = session.createdAt + i * 4.0;
            if (auto saved = bench.database->saveSegment({QStringLiteral("seg-%1").arg(i), session.id,
                                                          i % 2 ? core::Speaker::me : core::Speaker::them,
                                                          remark, at, at + 3});
                !saved)
                return saved;
        }
        // Answers are created a minute apart under ids of their own. Their text has bold words and
        // a list, so a card has Markdown to deal with and not just a plain paragraph.
        for (int i = 0; i < answerCount; ++i)
            if (auto saved = bench.database->saveMessage(
                    {QStringLiteral("answer-%1").arg(i), session.id, core::AIMessageKind::answer,
                     QStringLiteral("How did you handle the migration?"),
                     QStringLiteral("**Situation**: the billing service dropped payments.\n\n- Moved it to a "
                                    "queue\n- Shipped weekly again"),
                     core::AIMessageStatus::complete, QStringLiteral("engine"), std::nullopt,
                     session.createdAt + i * 60.0});
                !saved)
                return saved;
        return {};
    });
    return session;
}

// The first argument picks the tab, 0 for the transcript and another value for the answers, and
// the second sets how many answers are stored. Filling the database and building the model happen
// before the loop and stay out of the samples.
void ReviewFirstPaint(benchmark::State& state) {
    application();
    Application bench;
    const auto session = storeEnded(bench, int(state.range(1)));
    auto& model = bench.model();
    const auto tab = state.range(0) == 0 ? app::ReviewTab::transcript : app::ReviewTab::answers;
    std::vector<double> samples;
    for (auto _ : state) {
        // The clock starts before the page is constructed, so a sample covers construction,
        // palette, resizing, making the image and painting.
        const auto start = SteadyClock::now();
        app::SessionReviewView review(model, *model.session(session.id), tab);
        app::SchemePalette::apply(&review, app::ColorScheme::light);
        review.resize(1000, 690);
        QImage target(review.size(), QImage::Format_ARGB32_Premultiplied);
        // Paints synchronously into the image without showing the page or turning the event loop,
        // so work that the page leaves for a later turn isn't part of the sample.
        review.render(&target);
        samples.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(target.constBits());
        // A new page reads the rows again, as one opened after a change would.
        model.reload();
    }
    // These counters leave out the reload and the destruction of the page, which the library's own
    // time column includes because both happen inside the loop.
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p95_ms"] = quantile(samples, 0.95);
}
BENCHMARK(ReviewFirstPaint)
    ->Args({0, 50})
    ->Args({1, 50})
    ->Args({1, 500})
    ->ArgNames({"answersTab", "answers"})
    ->Unit(benchmark::kMillisecond);

// The answers tab of 500 answers in a shown window, from its first paint until every card exists:
// the whole time, and the longest turn of the event loop on the way (what a keystroke or a scroll
// may wait for).
void ReviewAnswersFill(benchmark::State& state) {
    application();
    Application bench;
    const auto session = storeEnded(bench, 500);
    auto& model = bench.model();
    std::vector<double> totals;
    std::vector<double> longestTurns;
    for (auto _ : state) {
        app::SessionReviewView review(model, *model.session(session.id), app::ReviewTab::answers);
        app::SchemePalette::apply(&review, app::ColorScheme::light);
        review.resize(1000, 690);
        review.show();
        // Lets the shown window do its first paint before the clock starts, so that the fill is
        // timed apart from it.
        QCoreApplication::processEvents();
        // The cast gives null for another kind of tab, so this relies on the page having been
        // opened on the answers tab just above.
        const auto* tab = qobject_cast<app::AnswersTab*>(review.tabContent());
        const auto start = SteadyClock::now();
        double longest = 0;
        // processEvents returns once nothing is pending, so one pass is one turn of the event
        // loop. Turns of 4, 9 and 6 ms make a total of about 19 and a longest turn of 9. If the
        // tab is already full, the loop is skipped and the longest turn is 0.
        while (tab->isFilling()) {
            const auto turn = SteadyClock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, millisecondsSince(turn));
        }
        totals.push_back(millisecondsSince(start));
        longestTurns.push_back(longest);
        model.reload();
    }
    state.counters["fill_median_ms"] = quantile(totals, 0.5);
    state.counters["longest_turn_median_ms"] = quantile(longestTurns, 0.5);
    state.counters["longest_turn_p95_ms"] = quantile(longestTurns, 0.95);
}
// With five samples the median is the third smallest (index 2.5 cut to 2) and the 95th percentile
// is the slowest run (4.75 cut to 4).
BENCHMARK(ReviewAnswersFill)->Iterations(5)->Unit(benchmark::kMillisecond);

void LiveTranscriptUpdate(benchmark::State& state) {
    application();
    Application bench;
    const auto stored = bench.session(core::SessionStatus::ready);
    (void)bench.database->saveSession(stored);
    auto& model = bench.model();
    // Shares the settings, database, clock and scheduler with the model, so both work on the same
    // data and the same event loop.
    auto live = std::make_shared<core::LiveSession>(
        stored, core::LiveSession::Dependencies{.settings = bench.settings,
                                                .database = bench.database,
                                                .clock = bench.clock,
                                                .scheduler = bench.scheduler});
    bool started = false;
    // The callback sets the flag, and the loop below turns the event loop until it has. Without
    // those turns a start that finishes through the scheduler would never be seen, and the turns
    // would be ingested too early.
    live->start(false, std::nullopt, [&] { started = true; });
    while (!started)
        QCoreApplication::processEvents();
    // Speakers and texts alternate as finished lines, four seconds apart. The last, number 999,
    // runs from 3996 to 3999, just before the open line that starts at 4000.
    for (int i = 0; i < 1000; ++i)
        live->ingest({i % 2 ? remark : question, true, i * 4.0, i * 4.0 + 3},
                     i % 2 ? core::Speaker::me : core::Speaker::them);
    // Set before the page is built, so the review finds the live session in the model from the
    // start.
    model.setLive(live);

    app::SessionReviewView review(model, *model.session(stored.id), app::ReviewTab::transcript);
    app::SchemePalette::apply(&review, app::ColorScheme::light);
    review.resize(1000, 690);
    review.show();
    auto* list = qobject_cast<app::TranscriptTab*>(review.tabContent())->listView();
    // The other side starts a line; the view follows it at the bottom, where the user reads.
    live->ingest({QStringLiteral("And then"), false, 4000, 4001}, core::Speaker::them);
    // The first pass lets the new line reach the list before it scrolls to the bottom, and the
    // second settles what the scrolling caused. Neither is left over for the first sample.
    QCoreApplication::processEvents();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    QImage target(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> samples;
    QString line;
    // Stays the same throughout, so the updates are revisions of one unfinished line by the same
    // speaker and not new lines.
    double at = 4000;
    for (auto _ : state) {
        // Adds five characters per update. After 40 updates the text has 200 characters; the 41st
        // makes it 205 and empties it, so the line shrinks back to its opening words and the row
        // is measured at varying lengths.
        line += QStringLiteral(" word");
        if (line.size() > 200)
            line.clear();
        const auto start = SteadyClock::now();
        live->ingest({QStringLiteral("And then") + line, false, at, at + 1}, core::Speaker::them);
        QCoreApplication::processEvents();
        // Draws the whole viewport into the image, after the event loop has handled what the
        // update set off, so a sample ends with finished pixels.
        list->viewport()->render(&target);
        samples.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p95_ms"] = quantile(samples, 0.95);
    // Shows how long the list was, which the timings depend on.
    state.counters["rows"] = list->model()->rowCount();
    // Takes the session off the model while the page, the model and the session itself still
    // exist, before the locals are destroyed.
    model.setLive(nullptr);
}
BENCHMARK(LiveTranscriptUpdate)->Unit(benchmark::kMillisecond);

} // namespace
