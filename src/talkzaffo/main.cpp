/*
 * Starts the program in the mode its arguments ask for. Help, version and usage errors are
 * answered before any QApplication exists, so they work without a display. The self-test,
 * snapshots and UI test each return their own status, while the normal mode first claims the
 * single-instance role. Only the first instance builds the services and the delegate, wires the
 * quit and logout signals to it, launches it and enters the event loop.
 */
#include "App/AppDelegate.h"
#include "App/LaunchOptions.h"
#include "App/LiveSessionExitHook.h"
#include "App/ProductServices.h"
#include "App/QuitSignals.h"
#include "App/SessionLogout.h"
#include "App/SingleInstance.h"
#include "Components/BrandImages.h"
#include "Diagnostics/RunSelfTest.h"
#include "Diagnostics/RunSnapshots.h"
#include "Diagnostics/RunUITest.h"
#include "Model/AppModel.h"
#include "Model/BuildVersion.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

using velmo::app::LaunchOptions;

namespace {

void printLine(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
}

// Only the xcb platform, also assumed when none is set, needs DISPLAY. With
// QT_QPA_PLATFORM=offscreen the answer is true even where DISPLAY is empty.
bool hasXDisplay() {
    const auto platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return !(platform.isEmpty() || platform == u"xcb") || !qEnvironmentVariableIsEmpty("DISPLAY");
}

void identify() {
    QApplication::setApplicationName(QStringLiteral("TalkZaffo"));
    QApplication::setApplicationVersion(velmo::app::buildVersion().value_or(QString()));
    QApplication::setDesktopFileName(QStringLiteral("talkzaffo"));
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto options = LaunchOptions::parse(arguments);
    switch (options.mode) {
    case LaunchOptions::Mode::help:
        printLine(stdout, LaunchOptions::help());
        return 0;
    case LaunchOptions::Mode::version:
        printLine(stdout, LaunchOptions::versionLine());
        return 0;
    case LaunchOptions::Mode::usageError:
        printLine(stderr, QStringLiteral("talkzaffo: unknown option %1").arg(options.unknownArgument));
        printLine(stderr, LaunchOptions::usage);
        return 2;
    case LaunchOptions::Mode::selfTest: {
        // The self-test also runs where there is no display: it shows no window.
        if (!hasXDisplay()) {
            // Must come before the QApplication, which picks its platform while being constructed.
            // A platform the user has set that needs no X display is kept.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication application(argc, argv);
        identify();
        return velmo::app::runSelfTest({.includeAudio = options.includeAudio});
    }
    case LaunchOptions::Mode::snapshots: {
        // Drawn off screen: the mode shows no window, and needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        identify();
        QApplication::setStyle(QStringLiteral("Fusion"));
        return velmo::app::runSnapshots(options.snapshotFolder);
    }
    case LaunchOptions::Mode::application:
        break;
    }
    if (!hasXDisplay()) {
        printLine(stderr, QStringLiteral("talkzaffo: no X display (DISPLAY is not set); "
                                         "run talkzaffo --selftest to check this computer without one"));
        return 1;
    }

    QApplication application(argc, argv);
    identify();
    // Closing the last window must not end the program; it ends through the delegate's `finished`
    // signal, connected below.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(velmo::app::BrandImages::menuBarIcon());
    // Returns before the single-instance claim, so a UI test neither takes that role nor hands
    // over to a running program.
    if (options.uiTestReport)
        return velmo::app::runUITest(*options.uiTestReport);

    velmo::app::AppDelegate* delegate = nullptr;
    velmo::app::SingleInstance instance(velmo::app::SingleInstance::defaultFolder());
    // The claim comes before the delegate is built, so the handler captures the pointer by
    // reference and does nothing while it is still null.
    switch (instance.claim([&delegate] {
        if (delegate)
            delegate->showMainWindow();
    })) {
    // Another instance holds the role, so this start ends as a success without building any
    // services.
    case velmo::app::SingleInstance::Role::other:
        return 0;
    case velmo::app::SingleInstance::Role::failed:
        printLine(stderr, instance.failureReason().isEmpty()
                              ? QStringLiteral("talkzaffo: could not reach the running TalkZaffo through %1")
                                    .arg(instance.socketPath())
                              : QStringLiteral("talkzaffo: ") + instance.failureReason());
        return 1;
    case velmo::app::SingleInstance::Role::first:
        break;
    }

    // Declared before the delegate that uses it, so it is destroyed after it. The hook, signal and
    // logout objects come later still and go first.
    velmo::app::ProductServices services(velmo::app::ProductServices::FormerPreferences::adopted);
    velmo::app::AppDelegate app(services, velmo::app::LaunchStores::user(services));
    delegate = &app;
    // The live session is looked up at each call, since the model may not exist yet.
    velmo::app::LiveSessionExitHook exitHook([&app] { return app.model() ? app.model()->live() : nullptr; });
    velmo::app::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &velmo::app::QuitSignals::received, &app, &velmo::app::AppDelegate::quit);
    velmo::app::SessionLogout logout(application);
    QObject::connect(&logout, &velmo::app::SessionLogout::saveRequested, &app,
                     &velmo::app::AppDelegate::saveState);
    QObject::connect(&logout, &velmo::app::SessionLogout::quitRequested, &app,
                     &velmo::app::AppDelegate::quit);
    QObject::connect(&app, &velmo::app::AppDelegate::finished, &application,
                     [](int status) { QCoreApplication::exit(status); });
    // Launching comes after all connections, so no signal sent during the launch goes unheard.
    app.launch();
    return QApplication::exec();
}
