#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test runs with a Qt application object, so queued calls, timers and network replies work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
