#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// Every test runs with a QApplication on the X server named by DISPLAY. Listing the tests, which
// ctest does before any of them runs, needs no display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "The x11 tests need an X server: set DISPLAY.\n");
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
