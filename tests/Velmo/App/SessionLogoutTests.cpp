/*
 * Sends a quit event to the application object and checks that SessionLogout turns it into one
 * quitRequested, with no saveRequested, while the event loop goes on.
 */
#include "App/SessionLogout.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

TEST(SessionLogoutTest, theSessionManagersQuitIsHandedOnAndLeavesTheEventLoopRunning) {
    auto& application = *qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    app::SessionLogout logout(application);
    int quits = 0;
    int saves = 0;
    QObject::connect(&logout, &app::SessionLogout::quitRequested, [&] { ++quits; });
    QObject::connect(&logout, &app::SessionLogout::saveRequested, [&] { ++saves; });

    QEventLoop loop;
    bool stillRunning = false;
    QTimer::singleShot(0, [&] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(&application, &quit);
        // Queued only after the quit was handled. Had the quit gone through to the application,
        // exec() would have returned before this timer fired, leaving stillRunning false.
        QTimer::singleShot(0, [&] {
            stillRunning = true;
            loop.quit();
        });
    });
    loop.exec();
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(quits, 1) << "ending a live session first is the delegate's";
    EXPECT_EQ(saves, 0) << "a quit is no checkpoint";
}

} // namespace
} // namespace velmo::test
