/*
 * Gathers the user's own stores from the product services for a launch.
 */
#include "App/LaunchStores.h"

#include "App/ProductServices.h"

#include <Settings/AppSettings.h>
#include <Storage/Database.h>

namespace velmo::app {

// The database is opened when openDatabase is called, not here. The settings pointer is borrowed
// from services and has to stay valid while the result is in use.
LaunchStores LaunchStores::user(ProductServices& services) {
    return {
        .openDatabase = []() -> core::Expected<std::shared_ptr<core::Database>, QString> {
            auto opened = core::Database::openDefault();
            if (!opened) {
                return core::Unexpected{opened.error().description()};
            }
            return *opened;
        },
        .store = services.store(),
        .settings = &services.settings(),
        .directKey = std::nullopt,
    };
}

} // namespace velmo::app
