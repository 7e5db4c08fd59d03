#include "Components/AnimationTiming.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run with a widget application in the application's own style, and with instant
// animations so that no test waits for one to finish. Without a platform named they render
// offscreen, also while CTest lists their tests.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    velmo::app::AnimationTiming::setCurrent(velmo::app::AnimationTiming::instant());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
