#include "model-server/ModelServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

// The test model server as a program for the tests of whole processes:
//   velmo-test-model-server --url-file PATH [--watch-pid PID]
// writes its base URL to PATH once it listens, and ends on SIGTERM or when process PID is gone.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption urlFile(QStringLiteral("url-file"),
                                     QStringLiteral("Where to write the base URL."), QStringLiteral("path"));
    const QCommandLineOption watchPid(QStringLiteral("watch-pid"),
                                      QStringLiteral("End when this process ends."), QStringLiteral("pid"));
    parser.addOptions({urlFile, watchPid});
    parser.process(app);
    if (!parser.isSet(urlFile)) {
        std::fprintf(stderr, "usage: velmo-test-model-server --url-file PATH [--watch-pid PID]\n");
        return 2;
    }

    velmo::test::ModelServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "velmo-test-model-server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    QSaveFile file(parser.value(urlFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(server.baseUrl().toEncoded() + '\n') < 0 ||
        !file.commit()) {
        std::fprintf(stderr, "velmo-test-model-server: cannot write %s\n", qPrintable(parser.value(urlFile)));
        return 1;
    }

    QTimer watchdog;
    if (parser.isSet(watchPid)) {
        const QString proc = QStringLiteral("/proc/") + parser.value(watchPid);
        QObject::connect(&watchdog, &QTimer::timeout, &app, [proc] {
            if (!QFile::exists(proc)) {
                QCoreApplication::quit();
            }
        });
        watchdog.start(500);
    }
    return QCoreApplication::exec();
}
