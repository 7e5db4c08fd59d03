#pragma once

#include "AI/NoOnDeviceModel.h"
#include "AI/OnDeviceEngine.h"
#include "Model/AppModel.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Services/UnavailableKeyGrabber.h"
#include "Settings/InMemoryStore.h"

#include <QTemporaryDir>
#include <memory>

namespace velmo::bench {

// An application model over a database file of `count` stored sessions, each with a background
// and a briefing of 5,000 characters, on the event loop of the running application.
class StoredSessionsModel {
public:
    explicit StoredSessionsModel(int count) {
        database_ = core::Database::open(folder_.filePath(QStringLiteral("bench.sqlite"))).value();
        // The sentence has 66 characters, so the loop stops after 76 copies at 5016, and
        // truncating brings the text to exactly 5000.
        QString background;
        while (background.size() < 5000)
            background +=
                QStringLiteral("Senior engineer at Müller & Söhne, Zürich: led the payments team. ");
        background.truncate(5000);
        (void)database_->connection().transaction([&]() -> core::Expected<void, core::SQLiteError> {
            for (int index = 0; index < count; ++index) {
                core::Session session{};
                session.id = QStringLiteral("session-%1").arg(index);
                session.title = QStringLiteral("Session %1").arg(index);
                // Cycles through the first five kinds, so the enumeration must have at least that
                // many.
                session.kind = core::allCases<core::SessionKind>()[static_cast<size_t>(index % 5)];
                // Spreads the sessions over 97 companies: index 100 gets "Company 3". A search for
                // "company 1" matches 1 and 10 to 19, which is 11 of the 97.
                session.company = QStringLiteral("Company %1").arg(index % 97);
                session.background = background;
                session.briefing = background;
                session.status = core::SessionStatus::ended;
                // Creation times are a minute apart and rise with the index, so no two sessions
                // tie when ordered by date.
                session.createdAt = 1700000000.0 + index * 60.0;
                // The first failed save leaves the lambda with its error, and no further sessions
                // are written.
                if (auto saved = database_->saveSession(session); !saved)
                    return saved;
            }
            return {};
        });
        config_.engine = core::EngineChoice::onDevice;
        model_ = std::make_unique<app::AppModel>(app::AppModelServices{
            .settings = settings_,
            .database = database_,
            .config = config_,
            .account = nullptr,
            .directKey = std::nullopt,
            .engines = std::make_shared<NoEngines>(scheduler_),
            .speechPlayer = nullptr,
            .systemVoice = nullptr,
            .saveLocations = nullptr,
            .clipboard = nullptr,
            .speechRecognizer = nullptr,
            .permissions = std::make_unique<app::Permissions>(std::make_unique<SilentBackend>(), store_,
                                                              scheduler_, app::DesktopSession::none),
            .hotkeys = std::make_unique<app::HotkeyManager>(std::make_unique<app::UnavailableKeyGrabber>()),
            .meetingMonitor = std::make_unique<app::MeetingMonitor>(
                [] { return std::optional<std::vector<core::AudioInputProcess>>(); }, scheduler_),
            .clock = clock_,
            .scheduler = scheduler_,
        });
    }

    app::AppModel& model() { return *model_; }

private:
    class SilentBackend final : public app::PermissionsBackend {
    public:
        std::optional<bool> hasMicrophone() override { return std::nullopt; }
        std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override { return nullptr; }
        void playCheckSound() override {}
        std::optional<QString> openSoundSettings() override { return std::nullopt; }
    };

    // The on-device engine without a model: its availability check answers at once.
    class NoEngines final : public app::EngineFactory {
    public:
        explicit NoEngines(core::Scheduler& scheduler) : scheduler_(scheduler) {}
        std::shared_ptr<core::AnswerEngine> onDevice() override {
            return std::make_shared<core::OnDeviceEngine>(std::make_shared<core::NoOnDeviceModel>(),
                                                          scheduler_);
        }
        // Ignores the configuration, so choosing a model server also leads to the engine without a
        // model.
        std::shared_ptr<core::AnswerEngine> openAICompatible(core::ModelServerConfiguration) override {
            return onDevice();
        }

    private:
        core::Scheduler& scheduler_;
    };

    // The order matters: `settings_` is made from `store_`, and the model, declared last, is
    // destroyed first, while the scheduler and clock still exist. The database pointer is released
    // before the folder with its file is removed.
    core::EventLoopScheduler scheduler_;
    core::SystemClock clock_;
    QTemporaryDir folder_;
    std::shared_ptr<core::Database> database_;
    std::shared_ptr<core::InMemoryStore> store_ = std::make_shared<core::InMemoryStore>();
    core::AppSettings settings_{store_};
    core::AppConfig config_;
    std::unique_ptr<app::AppModel> model_;
};

} // namespace velmo::bench
