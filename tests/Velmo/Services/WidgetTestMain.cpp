#include <QApplication>
#include <gtest/gtest.h>

// The services' tests paint text and show windows, so they run with a widget application, on the
// offscreen platform unless told otherwise (test discovery runs without the tests' environment).
// Suites labelled x11 ask for the xcb platform; without a DISPLAY they fall back to offscreen, where
// their X tests skip themselves.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
