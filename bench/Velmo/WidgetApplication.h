#pragma once

#include "Components/AnimationTiming.h"

#include <QApplication>

namespace velmo::bench {

// The widget application of the interface benchmarks: offscreen unless a platform is named, in
// the application's own style, with instant animations so that nothing measured waits for one.
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "VelmoBenchmark";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        auto* created = new QApplication(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        app::AnimationTiming::setCurrent(app::AnimationTiming::instant());
        return created;
    }();
    return *app;
}

} // namespace velmo::bench
