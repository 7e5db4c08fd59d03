/*
 * Checks the keys, formats and defaults through which LocalState keeps its values in a store. One
 * test runs it over UserDefaults and a real preferences file, reading what is there, changing it
 * and parsing the result. The other uses an InMemoryStore, so that values of the wrong kind can be
 * put in directly.
 */
#include "Settings/InMemoryStore.h"
#include "Settings/LocalState.h"
#include "Settings/Platform/UserDefaults.h"
#include "Settings/UserDefaultsStore.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::VirtualTime;

namespace {

// A preferences file as earlier versions wrote it, with the state beside a preference.
constexpr char earlierFile[] = R"({
    "windowFrame.VelmoMainWindow": "AdnQywADAAAAAAB4AAAAWgAAA+8AAAL/",
    "permissions.systemAudioVerified": true,
    "speech.cmn.alsa_input.usb-mic": {"version": 1, "values": [41.5, -5.25]},
    "overlay.opacity": 70
})";

class LocalStateTest : public testing::Test {
protected:
    QString path() const { return home.path() + QStringLiteral("/TalkZaffo/preferences.json"); }

    // Shared, because the store holds the same object on which the test later calls synchronize.
    std::shared_ptr<UserDefaults> open() {
        return std::make_shared<UserDefaults>(home.path(), QStringLiteral("TalkZaffo"), time, time);
    }

    QTemporaryDir home;
    VirtualTime time{1'766'314'800.0};
};

TEST_F(LocalStateTest, ReadsAndWritesTheKeysAndFormatsOfAnEarlierPreferencesFile) {
    QDir(home.path()).mkpath(QStringLiteral("TalkZaffo"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlierFile);
    file.close();
    {
        const auto defaults = open();
        LocalState state(std::make_shared<UserDefaultsStore>(defaults));
        EXPECT_EQ(state.windowFrame(), "AdnQywADAAAAAAB4AAAAWgAAA+8AAAL/");
        EXPECT_TRUE(state.systemAudioVerified());
        // The device name follows "speech.cmn." in the key. 41.5 and -5.25 are exact as both float
        // and double, so they can be compared without a tolerance.
        EXPECT_EQ(state.warmStart(QStringLiteral("alsa_input.usb-mic")), (std::vector<float>{41.5f, -5.25f}));
        EXPECT_TRUE(state.warmStart(QStringLiteral("other")).empty());

        state.setWindowFrame(QStringLiteral("AdnQywAD"));
        state.setSystemAudioVerified(false);
        state.setWarmStart(QStringLiteral("alsa_input.usb-mic"), {40.0f});
        defaults->synchronize();
    }
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(written.readAll()).object();
    // Comparing parsed objects leaves key order and spacing out of it. "overlay.opacity" is not
    // touched through LocalState and has to survive the save with its value.
    EXPECT_EQ(stored, QJsonDocument::fromJson(R"({
        "windowFrame.VelmoMainWindow": "AdnQywAD",
        "permissions.systemAudioVerified": false,
        "speech.cmn.alsa_input.usb-mic": {"version": 1, "values": [40]},
        "overlay.opacity": 70
    })")
                          .object());
}

TEST_F(LocalStateTest, AValueOfAnotherKindReadsAsTheDefault) {
    auto store = std::make_shared<InMemoryStore>();
    LocalState state(store);
    EXPECT_EQ(state.windowFrame(), QString());
    EXPECT_FALSE(state.systemAudioVerified());

    // QVariant would turn 42 into "42" and "yes" into true, so these expectations hold only if the
    // kind is checked before converting.
    store->setValue(42, LocalState::windowFrameKey());
    store->setValue(QStringLiteral("yes"), LocalState::systemAudioVerifiedKey());
    EXPECT_EQ(state.windowFrame(), QString());
    EXPECT_FALSE(state.systemAudioVerified());
    // The user defaults hand a Boolean back as a number.
    store->setValue(1, LocalState::systemAudioVerifiedKey());
    EXPECT_TRUE(state.systemAudioVerified());
}

} // namespace
