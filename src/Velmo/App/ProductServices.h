#pragma once

#include "Model/AppModelServices.h"

#include <Audio/Platform/PulseContext.h>
#include <Runtime/EventLoopScheduler.h>
#include <Settings/AppSettings.h>
#include <Settings/Platform/UserDefaults.h>
#include <memory>

namespace velmo::core {
class PocketSphinxRecognizer;
}

namespace velmo::app {

class InputDeviceList;
class SystemColorScheme;

// The concrete back-ends of a normal launch: the preferences file, the sound server, the
// on-device recogniser, the desktop's key grabs, windows and clipboard. Main thread; it outlives
// the application model it equips.
class ProductServices {
public:
    // The preferences folder beside ours that earlier releases used.
    static inline const QString formerDomain = QStringLiteral("Velmo");

    // Whether the preferences of earlier releases are adopted, before any value is read.
    enum class FormerPreferences { adopted, leftAlone };

    explicit ProductServices(FormerPreferences former);
    ~ProductServices();
    ProductServices(const ProductServices&) = delete;
    ProductServices& operator=(const ProductServices&) = delete;

    core::AppSettings& settings() { return *settings_; }
    std::shared_ptr<core::KeyValueStore> store() const { return store_; }
    core::Scheduler& scheduler() { return scheduler_; }
    core::PulseContext& soundServer() { return *pulse_; }
    // The desktop's light or dark preference, read once and followed; the main window and every
    // overlay share it.
    SystemColorScheme& systemScheme() { return *systemScheme_; }
    // Writes changed preferences to their file now.
    void savePreferences() { defaults_->synchronize(); }
    // The model's services over the given preferences (ours, or the scripted test's).
    AppModelServices modelServices(core::AppSettings& settings, std::shared_ptr<core::KeyValueStore> store,
                                   std::shared_ptr<core::Database> database, core::AppConfig config,
                                   AccountModel* account, std::optional<QString> directKey);

private:
    core::EventLoopScheduler scheduler_;
    std::shared_ptr<core::UserDefaults> defaults_;
    std::shared_ptr<core::KeyValueStore> store_;
    std::unique_ptr<core::AppSettings> settings_;
    std::unique_ptr<core::PulseContext> pulse_;
    std::shared_ptr<core::PocketSphinxRecognizer> recognizer_;
    // The microphones the overlays' menus offer, read off the main thread.
    std::unique_ptr<InputDeviceList> inputDevices_;
    std::unique_ptr<SystemColorScheme> systemScheme_;
};

} // namespace velmo::app
