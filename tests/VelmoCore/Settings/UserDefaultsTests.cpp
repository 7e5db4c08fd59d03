/*
 * Exercises UserDefaults, partly through UserDefaultsStore, against preference files in a
 * temporary folder. Changes are visible in memory at once and reach the disk when a delay runs
 * out, on synchronize or when the object is destroyed. Opening the same domain again therefore
 * plays the part of a new launch. Virtual time drives the delay and the timestamp in the names of
 * files set aside. Further tests cover what counts as unreadable, a disk without room, the config
 * folder and taking over the preferences of another domain.
 */
#include "Settings/Platform/UserDefaults.h"
#include "Settings/UserDefaultsStore.h"
#include "support/EventLoopWait.h"
#include "support/FileSizeLimit.h"
#include "support/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using velmo::core::UserDefaults;
using velmo::core::UserDefaultsStore;
using velmo::test::VirtualTime;

namespace {

const QString domain = QStringLiteral("TalkZaffo");

// Tests own their UserDefaults through a unique_ptr, so a reset stands for quitting: pending
// changes are saved, and the file can be read or opened again straight after. One VirtualTime
// serves each instance a test opens.
class UserDefaultsTest : public testing::Test {
protected:
    std::unique_ptr<UserDefaults> open(const QString& name = domain) {
        return std::make_unique<UserDefaults>(home.path(), name, time, time);
    }

    QString path(const QString& name = domain) const {
        return home.path() + QLatin1Char('/') + name + QStringLiteral("/preferences.json");
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // test that called it.
    void writeFile(const QString& name, const QByteArray& contents) const {
        QDir(home.path()).mkpath(name);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray readFile(const QString& name = domain) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sorted by name, so preferences.json comes before a copy set aside, whose name is longer.
    // QDir leaves hidden files out of this list.
    QStringList filesBesideDomain() const {
        return QDir(home.path() + QLatin1Char('/') + domain).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir home;
    VirtualTime time{1'766'314'800.0}; // 2025-12-21 11:00:00 UTC
};

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossLaunches) {
    // The values are picked to lose their type easily. The integer is near the lower end of
    // qint64, about -9.22e18, and 80.0 has to be told from the integer 80 although JSON has a
    // single kind of number. The text holds quotes that need escaping and characters outside
    // ASCII.
    const QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("bool"), QVariant(false)},
        {QStringLiteral("integer"), QVariant(qint64(-9'000'000'000'000'000'000))},
        {QStringLiteral("wholeDouble"), QVariant(80.0)},
        {QStringLiteral("double"), QVariant(84.9)},
        {QStringLiteral("emptyText"), QVariant(QString())},
        {QStringLiteral("text"), QVariant(QStringLiteral("Grüße \"quoted\" ✓"))},
    };
    {
        UserDefaultsStore store(open());
        for (const auto& [key, value] : values) {
            store.setValue(value, key);
        }
    }
    // The first store is gone, so these values can only come from the file.
    UserDefaultsStore store(open());
    for (const auto& [key, value] : values) {
        const QVariant back = store.value(key);
        EXPECT_EQ(back.typeId(), value.typeId()) << key.toStdString();
        EXPECT_EQ(back, value) << key.toStdString();
    }
    EXPECT_FALSE(store.value(QStringLiteral("absent")).isValid());
}

TEST_F(UserDefaultsTest, NothingRemovesTheKeyOnDisk) {
    {
        UserDefaultsStore store(open());
        store.setValue(QVariant(true), QStringLiteral("k"));
        store.setValue(QVariant(), QStringLiteral("k"));
        EXPECT_FALSE(store.value(QStringLiteral("k")).isValid());
        // A second key proves that the file was written and read back; without it, a file that was
        // never saved would pass as well.
        store.setValue(QVariant(1), QStringLiteral("other"));
    }
    UserDefaultsStore store(open());
    EXPECT_FALSE(store.value(QStringLiteral("k")).isValid());
    EXPECT_EQ(store.value(QStringLiteral("other")), QVariant(qint64(1)));
}

TEST_F(UserDefaultsTest, WritesAreCoalescedAndReachTheDiskWithinTheDelay) {
    auto defaults = open();
    for (int i = 0; i < 100; ++i) {
        defaults->setObject(QVariant(i), QStringLiteral("overlay.opacity"));
    }
    // Virtual time has not moved yet, so nothing may be on disk.
    EXPECT_FALSE(QFileInfo::exists(path()));
    // The first change starts the timer and the other 99 join it, which also bounds the wait:
    // later changes do not push the save back.
    EXPECT_EQ(time.pendingTimerCount(), 1u);
    ASSERT_EQ(time.scheduledDelays().size(), 1u);
    EXPECT_LE(time.scheduledDelays().front(), 0.5);

    time.advance(0.5);
    // Advancing the time fires the timer, but the file may appear a little later, so the test
    // polls for it. 99 is the last of the hundred values.
    EXPECT_TRUE(velmo::test::waitUntil([&] { return readFile().contains("\"overlay.opacity\": 99"); }));
    EXPECT_EQ(QFileInfo(path()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    defaults->setObject(QVariant(7), QStringLiteral("overlay.opacity"));
    // The earlier timer has fired, so the next change needs a new one.
    EXPECT_EQ(time.pendingTimerCount(), 1u);
    // Destruction saves without waiting for the delay and leaves no timer behind that could fire
    // on a destroyed object.
    defaults.reset();
    EXPECT_TRUE(readFile().contains("\"overlay.opacity\": 7"));
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptBeforeTheFirstWrite) {
    // The closing brace is missing. The pair in front of it looks complete, yet nothing is taken
    // from a file that doesn't parse as a whole.
    const QByteArray broken = "{\"overlay.opacity\": 50,";
    writeFile(domain, broken);
    auto defaults = open();
    EXPECT_FALSE(defaults->object(QStringLiteral("overlay.opacity")).isValid());
    EXPECT_EQ(readFile(), broken) << "reading alone must leave the file as it was";

    // The first save is what moves the broken contents aside, so they stay available after
    // preferences.json holds the new value.
    defaults->setObject(QVariant(true), QStringLiteral("ai.autoAnswer"));
    defaults->synchronize();
    // The suffix is the fixture's clock, 2025-12-21 11:00:00 UTC, in compact form.
    EXPECT_EQ(filesBesideDomain(),
              (QStringList{"preferences.json", "preferences.json.unreadable-20251221T110000Z"}));
    QFile kept(path() + QStringLiteral(".unreadable-20251221T110000Z"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
    EXPECT_TRUE(readFile().contains("\"ai.autoAnswer\": true"));
}

TEST_F(UserDefaultsTest, FilesThatAreNotAnObjectCountAsUnreadable) {
    // The first two are valid JSON but not an object; the third is an object whose string holds
    // the byte 0xff, which can't occur in UTF-8.
    for (const QByteArray& contents :
         {QByteArray("[1, 2]"), QByteArray("\"text\""), QByteArray("{\"k\": \"\xff\"}")}) {
        writeFile(domain, contents);
        auto defaults = open();
        EXPECT_FALSE(defaults->object(QStringLiteral("k")).isValid());
        defaults->setBool(true, QStringLiteral("k"));
        defaults.reset();
        EXPECT_EQ(filesBesideDomain().size(), 2) << contents.toStdString();
        // The copy set aside is removed so that the next round's count of two can't be owed to
        // this one.
        for (const QString& name : filesBesideDomain()) {
            if (name != QStringLiteral("preferences.json")) {
                QFile::remove(home.path() + QLatin1Char('/') + domain + QLatin1Char('/') + name);
            }
        }
    }
}

TEST_F(UserDefaultsTest, FilesLargerThanFourMebibytesAreUnreadable) {
    // The text around the x's takes 9 bytes, 7 before and 2 after, so the file has exactly the
    // size asked for: 4194304 bytes hold 4194295 x's.
    const auto withText = [](qsizetype size) { return "{\"k\": \"" + QByteArray(size - 9, 'x') + "\"}"; };
    // The limit is inclusive: 4194304 bytes can still be read, and one byte more can't.
    for (const auto& [size, readable] :
         {std::pair{qsizetype(4 * 1024 * 1024), true}, std::pair{qsizetype(4 * 1024 * 1024 + 1), false},
          std::pair{qsizetype(64 * 1024 * 1024), false}}) {
        SCOPED_TRACE(size);
        QDir(home.path() + QLatin1Char('/') + domain).removeRecursively();
        const QByteArray contents = withText(size);
        ASSERT_EQ(contents.size(), size);
        writeFile(domain, contents);
        auto defaults = open();
        EXPECT_EQ(defaults->object(QStringLiteral("k")).isValid(), readable);
        defaults->setBool(true, QStringLiteral("saved"));
        defaults.reset();
        // A readable file is replaced in place, which leaves one file. An unreadable one is kept
        // beside the new one, which makes two.
        EXPECT_EQ(filesBesideDomain().size(), readable ? 1 : 2);
        if (!readable) {
            QFile kept(path() + QStringLiteral(".unreadable-20251221T110000Z"));
            EXPECT_EQ(kept.size(), size) << "the large file is kept aside as it was";
            EXPECT_TRUE(readFile().contains("\"saved\": true"));
        }
    }
}

TEST_F(UserDefaultsTest, AFullDiskKeepsTheFileAndTheValuesUntilThereIsRoom) {
    writeFile(domain, "{\"overlay.opacity\": 50}\n");
    auto defaults = open();
    {
        // Eight bytes are too few for any file that holds this key, so the save is bound to fail.
        velmo::test::FileSizeLimit full(8);
        defaults->setObject(QVariant(70), QStringLiteral("overlay.opacity"));
        defaults->synchronize();
        EXPECT_EQ(readFile(), "{\"overlay.opacity\": 50}\n") << "a failed save must not empty the file";
        // The failed attempt must leave neither a partial file nor a copy set aside.
        EXPECT_EQ(filesBesideDomain(), QStringList{QStringLiteral("preferences.json")});
        // The new value stays in memory although it could not be saved.
        EXPECT_EQ(defaults->object(QStringLiteral("overlay.opacity")), QVariant(qint64(70)));
    }
    // The limit ended with the block above, so the save on destruction has room and must still
    // include the change that failed earlier.
    defaults.reset();
    EXPECT_TRUE(readFile().contains("\"overlay.opacity\": 70")) << "the changes are saved once there is room";
}

// Wraps the innermost text in the given number of arrays: a depth of 2 gives [[1]].
QByteArray nestedArrays(int depth, const QByteArray& innermost = "1") {
    return QByteArray(depth, '[') + innermost + QByteArray(depth, ']');
}

// Preferences are flat values and small records. Deeper nesting would cost stack to read and
// grow at every save as each level is indented again, so such a file counts as unreadable.
TEST_F(UserDefaultsTest, FilesNestedDeeperThanEightLevelsAreUnreadable) {
    // The file's own object counts as the first level. Seven arrays below it make eight, which is
    // still readable, and eight arrays make nine. The small record reaches four: the file, the
    // record, its list and the object in that list. Depth counts under any key, so a nested value
    // in "other" makes "k" unreadable too.
    const struct {
        const char* name;
        QByteArray contents;
        bool readable;
    } cases[] = {
        {"a small record", "{\"k\": {\"a\": [1, {\"b\": true}]}}", true},
        {"eight levels with the file's object", "{\"k\": " + nestedArrays(7) + "}", true},
        {"nine levels", "{\"k\": " + nestedArrays(8) + "}", false},
        {"nine levels of objects",
         "{\"k\": {\"a\": {\"a\": {\"a\": {\"a\": {\"a\": {\"a\": {\"a\": {}}}}}}}}}", false},
        {"deep under a key that is never read", "{\"k\": 1, \"other\": " + nestedArrays(50) + "}", false},
        {"100,000 levels", "{\"k\": " + nestedArrays(100000) + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home.path() + QLatin1Char('/') + domain).removeRecursively();
        writeFile(domain, c.contents);
        auto defaults = open();
        EXPECT_EQ(defaults->object(QStringLiteral("k")).isValid(), c.readable);
        defaults->setBool(true, QStringLiteral("saved"));
        defaults.reset();
        EXPECT_EQ(filesBesideDomain().size(), c.readable ? 1 : 2);
        // After an unreadable file, the new one must hold none of the old contents, which run to
        // over 200,000 bytes in the last case. The readable cases stay small even when indented.
        EXPECT_LT(readFile().size(), 200);
    }
}

TEST_F(UserDefaultsTest, ValuesNestedDeeperThanAFileMayBeAreNotStored) {
    QVariant deep = QVariant(1);
    // Seven lists around the number make eight levels together with the file's object, the deepest
    // a file may be. The list added for tooDeep makes nine.
    for (int level = 0; level < 7; ++level) {
        deep = QVariantList{deep};
    }
    const QVariant tooDeep = QVariantList{deep};
    {
        auto defaults = open();
        defaults->setObject(deep, QStringLiteral("deep"));
        defaults->setObject(tooDeep, QStringLiteral("tooDeep"));
        // The value is refused when it is set, not just left out of the file. Had it been saved,
        // the next launch would have found the whole file unreadable and lost "deep" as well.
        EXPECT_FALSE(defaults->object(QStringLiteral("tooDeep")).isValid());
    }
    auto defaults = open();
    EXPECT_EQ(defaults->object(QStringLiteral("deep")), deep);
    EXPECT_FALSE(defaults->object(QStringLiteral("tooDeep")).isValid());
}

TEST(UserDefaults, TheConfigHomeFollowsXdgWhenItIsAnAbsolutePath) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString fallback = QDir::homePath() + QStringLiteral("/.config");
    // A relative path is ignored in favour of .config in the home folder.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"/srv/config", QStringLiteral("/srv/config")}, {"relative/config", fallback}, {"", fallback}};
    for (const auto& [value, home] : cases) {
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(UserDefaults::defaultConfigHome(), home) << value.toStdString();
    }
    // The environment belongs to the whole process, so the former value is put back for tests that
    // run later. A failed EXPECT does not end the test, so this line is still reached.
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(UserDefaultsTest, AdoptionCopiesMissingKeysOnceAndSkipsTheGivenOnes) {
    writeFile(QStringLiteral("Velmo"), R"({"overlay.opacity": 50, "overlay.zoom": 1.2,
        "permissions.systemAudioVerified": true, "custom.list": [1, "a"], "overlay.theme": "light"})");
    auto defaults = open();
    // Set before the adoption, so the key exists in both domains and the current value, "dark",
    // has to win over "light".
    defaults->setObject(QVariant(QStringLiteral("dark")), QStringLiteral("overlay.theme"));
    const QSet<QString> skipping{QStringLiteral("permissions.systemAudioVerified")};

    // True because keys were copied: opacity, zoom and the list are missing here and not skipped.
    EXPECT_TRUE(defaults->adoptPreferences(QStringLiteral("Velmo"), skipping));
    EXPECT_EQ(defaults->object(QStringLiteral("overlay.opacity")), QVariant(qint64(50)));
    EXPECT_EQ(defaults->object(QStringLiteral("overlay.zoom")).typeId(), QMetaType::Double);
    EXPECT_EQ(defaults->object(QStringLiteral("custom.list")),
              QVariant(QVariantList{qint64(1), QStringLiteral("a")}));
    EXPECT_EQ(defaults->object(QStringLiteral("overlay.theme")), QVariant(QStringLiteral("dark")));
    EXPECT_FALSE(defaults->object(QStringLiteral("permissions.systemAudioVerified")).isValid());
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("migration.adoptedFrom.Velmo")));

    // The former domain now offers a new key. The marker from the first adoption must stop it from
    // being copied.
    writeFile(QStringLiteral("Velmo"), R"({"general.detectMeetings": true})");
    EXPECT_FALSE(defaults->adoptPreferences(QStringLiteral("Velmo"), skipping));
    EXPECT_FALSE(defaults->object(QStringLiteral("general.detectMeetings")).isValid());

    defaults.reset();
    // The marker is saved with the preferences, so the adoption is not repeated after a relaunch
    // either.
    auto relaunched = open();
    EXPECT_FALSE(relaunched->adoptPreferences(QStringLiteral("Velmo"), skipping));
    EXPECT_EQ(relaunched->object(QStringLiteral("overlay.opacity")), QVariant(qint64(50)));
}

TEST_F(UserDefaultsTest, AdoptionWithoutAFormerDomainStillSetsTheMarker) {
    auto defaults = open();
    // False means that nothing was copied, not that the adoption is still to be done: the marker
    // is set all the same, and a file that turns up later is ignored.
    EXPECT_FALSE(defaults->adoptPreferences(QStringLiteral("Velmo"), {}));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("migration.adoptedFrom.Velmo")));
    writeFile(QStringLiteral("Velmo"), R"({"overlay.opacity": 50})");
    EXPECT_FALSE(defaults->adoptPreferences(QStringLiteral("Velmo"), {}));
    EXPECT_FALSE(defaults->object(QStringLiteral("overlay.opacity")).isValid());
}

TEST_F(UserDefaultsTest, AdoptionGivesFalseWhenEveryKeyIsSkippedOrPresent) {
    writeFile(QStringLiteral("Velmo"), R"({"permissions.systemAudioVerified": true, "overlay.opacity": 50})");
    auto defaults = open();
    defaults->setObject(QVariant(90), QStringLiteral("overlay.opacity"));
    // One key is skipped and the other already has a value here, so nothing is left to copy
    // although the former file is readable.
    EXPECT_FALSE(defaults->adoptPreferences(QStringLiteral("Velmo"),
                                            {QStringLiteral("permissions.systemAudioVerified")}));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("migration.adoptedFrom.Velmo")));
    EXPECT_EQ(defaults->object(QStringLiteral("overlay.opacity")), QVariant(qint64(90)));
}

} // namespace
