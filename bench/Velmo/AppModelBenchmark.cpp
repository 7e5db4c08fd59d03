// A reload of the application model's lists with 10,000 stored sessions, each with a 5,000
// character background: what the main thread pays after every change to sessions.
#include "App/AppModel.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Services/UnavailableKeyGrabber.h"
#include "Settings/InMemoryStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

class SilentBackend final : public app::PermissionsBackend {
public:
    std::optional<bool> hasMicrophone() override { return std::nullopt; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override { return nullptr; }
    void playCheckSound() override {}
    std::optional<QString> openSoundSettings() override { return std::nullopt; }
};

class NoEngines final : public app::EngineFactory {
public:
    std::shared_ptr<core::AnswerEngine> onDevice() override { return nullptr; }
    std::shared_ptr<core::AnswerEngine> openAICompatible(core::ModelServerConfiguration) override {
        return nullptr;
    }
};

void Reload(benchmark::State& state) {
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    core::EventLoopScheduler scheduler;
    core::SystemClock clock;
    QTemporaryDir folder;
    auto database = core::Database::open(folder.filePath(QStringLiteral("bench.sqlite"))).value();
    QString background;
    while (background.size() < 5000)
        background += QStringLiteral("Senior engineer at Müller & Söhne, Zürich: led the payments team. ");
    background.truncate(5000);
    (void)database->connection().transaction([&]() -> core::Expected<void, core::SQLiteError> {
        for (int index = 0; index < state.range(0); ++index) {
            core::Session session{};
            session.id = QStringLiteral("session-%1").arg(index);
            session.title = QStringLiteral("Session %1").arg(index);
            session.background = background;
            session.briefing = background;
            session.status = core::SessionStatus::ended;
            session.createdAt = 1700000000.0 + index * 60.0;
            if (auto saved = database->saveSession(session); !saved)
                return saved;
        }
        return {};
    });
    auto store = std::make_shared<core::InMemoryStore>();
    core::AppSettings settings(store);
    core::AppConfig config;
    config.engine = core::EngineChoice::onDevice;
    app::AppModel model(app::AppModelServices{
        .settings = settings,
        .database = database,
        .config = config,
        .account = nullptr,
        .directKey = std::nullopt,
        .engines = std::make_shared<NoEngines>(),
        .speechPlayer = nullptr,
        .systemVoice = nullptr,
        .saveLocations = nullptr,
        .clipboard = nullptr,
        .speechRecognizer = nullptr,
        .permissions = std::make_unique<app::Permissions>(std::make_unique<SilentBackend>(), store, scheduler,
                                                          app::DesktopSession::none),
        .hotkeys = std::make_unique<app::HotkeyManager>(std::make_unique<app::UnavailableKeyGrabber>()),
        .meetingMonitor = std::make_unique<app::MeetingMonitor>(
            [] { return std::optional<std::vector<core::AudioInputProcess>>(); }, scheduler),
        .clock = clock,
        .scheduler = scheduler,
    });
    for (auto _ : state) {
        model.reload();
        if (model.sessions().size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("wrong session count");
    }
}
BENCHMARK(Reload)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
