/*
 * Builds the whole application over an in-memory store and an in-memory database, launches it,
 * queues the scripted test for the first turn of the main loop, and returns the status that the
 * loop is told to exit with.
 */
#include "Diagnostics/RunUITest.h"

#include "App/AppDelegate.h"
#include "App/ProductServices.h"
#include "App/QuitSignals.h"
#include "Diagnostics/UITest.h"

#include <QApplication>
#include <QTimer>
#include <Settings/AppSettings.h>
#include <Settings/InMemoryStore.h>
#include <Storage/Database.h>

namespace velmo::app {

int runUITest(const QString& reportPath) {
    ProductServices services(ProductServices::FormerPreferences::leftAlone);
    const auto store = std::make_shared<core::InMemoryStore>();
    core::AppSettings settings(store);
    LaunchStores stores{
        .openDatabase = []() -> core::Expected<std::shared_ptr<core::Database>, QString> {
            auto opened = core::Database::inMemory();
            if (!opened) {
                return core::Unexpected{opened.error().description()};
            }
            return *opened;
        },
        .store = store,
        .settings = &settings,
        .directKey = qEnvironmentVariable("VELMO_OPENROUTER_KEY"),
    };
    AppDelegate app(services, std::move(stores));
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &AppDelegate::quit);
    QObject::connect(&app, &AppDelegate::finished, qApp, [](int status) { QCoreApplication::exit(status); });
    if (app.launch()) {
        // A zero timer fires only once exec() is running, so the exit() call has a loop to end.
        // The captures by reference hold because this function stays inside exec() until then.
        QTimer::singleShot(0, &app, [&app, &reportPath] {
            UITest test(*app.model(), reportPath, [&app]() -> QWidget* { return app.mainWindow(); });
            QCoreApplication::exit(test.run());
        });
    }
    return QApplication::exec();
}

} // namespace velmo::app
