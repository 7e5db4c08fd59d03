#include "Settings/Platform/UserDefaults.h"
#include "support/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QMessageLogContext>
#include <QTemporaryDir>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

using velmo::core::UserDefaults;
using velmo::test::VirtualTime;

namespace {

const QString domain = QStringLiteral("TalkZaffo");

void fail(const char* what, const QString& key = {}) {
    std::fprintf(stderr, "%s %s\n", what, qUtf8Printable(key));
    std::abort();
}

QString temporaryFolder() {
    // In memory where there is a tmpfs: the writer syncs every file to disk.
    const QString memory = QStringLiteral("/dev/shm");
    return QDir(memory).exists() ? memory + QStringLiteral("/preferences-fuzz-XXXXXX") : QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unreadable files are the common case here; their warnings would drown libFuzzer's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

// A preferences file as the program finds it at start. Whatever it reads, it writes a file that
// the next start reads back with the same values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir home(temporaryFolder());
    QDir(home.path()).removeRecursively();
    QDir(home.path()).mkpath(domain);
    const QString path = home.path() + QLatin1Char('/') + domain + QStringLiteral("/preferences.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        fail("cannot write the preferences file");
    }
    file.close();

    VirtualTime time;
    QVariantMap first;
    {
        UserDefaults defaults(home.path(), domain, time, time);
        defaults.setBool(true, QStringLiteral("fuzz.saved"));
        defaults.synchronize();
        QFile saved(path);
        if (!saved.open(QIODevice::ReadOnly)) {
            fail("nothing was saved");
        }
        const QByteArray written = saved.readAll();
        const auto parsed = nlohmann::json::parse(written.constBegin(), written.constEnd(), nullptr, false);
        if (!parsed.is_object()) {
            fail("the saved file is not an object");
        }
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            first.insert(key, defaults.object(key));
        }
    }
    UserDefaults again(home.path(), domain, time, time);
    if (!again.boolForKey(QStringLiteral("fuzz.saved"))) {
        fail("the saved file was not read back");
    }
    for (auto it = first.begin(); it != first.end(); ++it) {
        if (!it.value().isValid() || again.object(it.key()) != it.value()) {
            fail("a value changed from one start to the next:", it.key());
        }
    }
    return 0;
}
