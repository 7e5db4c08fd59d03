#include "Diagnostics/RunSelfTest.h"

#include <QApplication>
#include <QStringList>

// Starts the self-test the way the program does for "--selftest [--audio]".
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return velmo::app::runSelfTest(
        {.includeAudio = QApplication::arguments().contains(QStringLiteral("--audio"))});
}
