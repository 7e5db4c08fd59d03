#include <QApplication>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Under ctest the X test server's display is known only once its fixture has started, which
// writes it to the file named by VELMO_X_DISPLAY_FILE. Run by hand without it, the caller's
// display is used.
bool useTestDisplay() {
    const QByteArray path = qgetenv("VELMO_X_DISPLAY_FILE");
    if (path.isEmpty()) {
        return true;
    }
    QFile file(QString::fromLocal8Bit(path));
    const QByteArray display = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    if (display.isEmpty()) {
        std::fprintf(stderr, "No display of the X test server in %s\n", path.constData());
        return false;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

} // namespace

// Every test runs with a QApplication on the X test server. Listing the tests (which ctest does
// before any fixture runs) needs no display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!useTestDisplay()) {
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
