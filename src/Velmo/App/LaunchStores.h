#pragma once

#include <QString>
#include <Runtime/Expected.h>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {
class AppSettings;
class Database;
class KeyValueStore;
} // namespace velmo::core

namespace velmo::app {

class ProductServices;

// Where a launch keeps its sessions and preferences and how its answers are paid for: the user's
// files and sign-in, or whatever a diagnostic mode gives instead.
struct LaunchStores {
    // Opens the sessions' database; the error is the sentence the alert shows.
    std::function<core::Expected<std::shared_ptr<core::Database>, QString>()> openDatabase;
    std::shared_ptr<core::KeyValueStore> store;
    core::AppSettings* settings = nullptr;
    // Set: answers use this key directly and nobody signs in to the cloud service.
    std::optional<QString> directKey;

    // The user's database, preferences file and cloud sign-in.
    static LaunchStores user(ProductServices& services);
};

} // namespace velmo::app
