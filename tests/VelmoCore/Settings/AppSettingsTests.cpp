/*
 * Checks how AppSettings loads preferences from a key-value store, holds them, writes them back
 * and signals changes. One table pairs each property with its store key, its default and a second
 * value, and most tests walk it through Qt's property system rather than calling setters by name.
 * The fixture puts a write-recording in-memory store under the settings, so a test can compare the
 * exact keys, kinds and order of writes. Tables of start and result values cover the load limits,
 * the step adjustments and the choice of engine. The last test sends the same rows through
 * UserDefaults in a temporary directory and reads them back with a second instance.
 */
#include "Settings/AppConfig.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Settings/Platform/UserDefaults.h"
#include "Settings/UserDefaultsStore.h"
#include "support/VirtualTime.h"

#include <QMetaProperty>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace velmo::core;

// Readable failure messages for stored values.
void PrintTo(const QVariant& value, std::ostream* out) {
    // An invalid variant has no type name to stream, so it is handled first. The function stays
    // outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent lookup,
    // which searches the namespace QVariant is declared in.
    if (!value.isValid()) {
        *out << "nothing";
        return;
    }
    *out << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace {

// Remembers every write, in order, over an in-memory store.
class RecordingStore final : public KeyValueStore {
public:
    QVariant value(const QString& key) const override { return storage.value(key); }
    // Equal values are logged again like any other, so a repeated assignment shows up as a second
    // entry.
    void setValue(const QVariant& value, const QString& key) override {
        writes.append({key, value});
        storage.setValue(value, key);
    }

    // Public so that the fixture can seed values here directly, without leaving an entry in
    // writes.
    InMemoryStore storage;
    QList<std::pair<QString, QVariant>> writes;
};

// Keeps order and duplicates, so comparing the result with a list checks how often and in which
// sequence the keys were written.
QStringList writtenKeys(const RecordingStore& store) {
    QStringList keys;
    for (const auto& write : store.writes) {
        keys.append(write.first);
    }
    return keys;
}

// One property of AppSettings with its store key. The variants must have the property's exact
// type, hence qint64(80) rather than 80, because the metatypes are compared. The second value must
// also pass the load rules unchanged, since it is read back after a reload: an opacity of 50 does,
// while 85 would return as 90.
struct Row {
    const char* property;
    const char* key;
    QVariant defaultValue;
    QVariant other; // a value of the same kind that is not the default
};

// Keeps the enumeration's own metatype in the variant, which both the type comparison and
// storedForm() depend on.
template <typename E> QVariant enumValue(E value) {
    return QVariant::fromValue(value);
}

// Built once and returned by reference, so pointers to its rows stay valid, as SignalLog::row
// needs. A new property needs a row here and a higher count in the first test.
const std::vector<Row>& keyTable() {
    static const std::vector<Row> rows = {
        {"hideFromScreenShare", "overlay.hideFromScreenShare", true, false},
        {"overlayOpacity", "overlay.opacity", qint64(80), qint64(50)},
        {"fontSizeIndex", "overlay.fontSizeIndex", qint64(1), qint64(3)},
        {"zoom", "overlay.zoom", 1.0, 1.3},
        {"anchor", "overlay.anchor", enumValue(OverlayAnchor::topCenter),
         enumValue(OverlayAnchor::bottomRight)},
        {"offsetX", "overlay.offsetX", 0.0, -12.5},
        {"offsetY", "overlay.offsetY", 0.0, 40.0},
        {"screenIndex", "overlay.screenIndex", qint64(0), qint64(2)},
        {"isTranscriptVisible", "overlay.transcriptVisible", true, false},
        {"isTranscriptMinimized", "overlay.transcriptMinimized", true, false},
        {"globalShortcutsEnabled", "general.globalShortcutsEnabled", true, false},
        {"answerHeight", "overlay.answerHeight", 380.0, 412.5},
        {"overlayTheme", "overlay.theme", enumValue(ThemeChoice::dark), enumValue(ThemeChoice::light)},
        {"appTheme", "app.theme", enumValue(ThemeChoice::system), enumValue(ThemeChoice::dark)},
        {"captureMicrophone", "audio.captureMicrophone", true, false},
        {"captureSystemAudio", "audio.captureSystemAudio", true, false},
        {"microphoneUID", "audio.microphoneUID", QString(), QStringLiteral("alsa_input.usb-mic")},
        {"voiceProcessing", "audio.voiceProcessing", false, true},
        {"suppressEcho", "audio.suppressEcho", true, false},
        {"engine", "ai.engine", enumValue(EngineChoice::onDevice), enumValue(EngineChoice::server)},
        {"serverBaseURL", "ai.server.baseURL", QStringLiteral("http://localhost:11434/v1"),
         QStringLiteral("http://10.0.0.2:1234/v1")},
        {"serverModel", "ai.server.model", QString(), QStringLiteral("qwen3:8b")},
        {"serverAcceptsImages", "ai.server.acceptsImages", false, true},
        {"serverContextTokens", "ai.server.contextTokens", qint64(8192), qint64(32768)},
        {"openRouterModel", "ai.openRouter.model", QStringLiteral("google/gemini-3.5-flash-lite"),
         QStringLiteral("m/other")},
        {"refineTranscript", "speech.refineWithCloud", false, true},
        {"transcriptionModel", "speech.transcriptionModel", QStringLiteral("google/gemini-3.5-transcribe"),
         QStringLiteral("m/t")},
        {"voiceName", "voice.name", QStringLiteral("george"), QStringLiteral("alice")},
        {"practiceQuestionCount", "practice.questionCount", qint64(5), qint64(9)},
        {"practiceTopics", "practice.topics", QString(), QStringLiteral("graphs; SQL")},
        {"practiceRound", "practice.round", enumValue(PracticeRound::technical),
         enumValue(PracticeRound::behavioural)},
        {"practiceDifficulty", "practice.difficulty", enumValue(PracticeDifficulty::medium),
         enumValue(PracticeDifficulty::hard)},
        {"practiceCrossQuestions", "practice.crossQuestions", qint64(2), qint64(0)},
        {"practiceIncludesCoding", "practice.includesCoding", true, false},
        {"practiceCodingLanguage", "practice.codingLanguage", QStringLiteral("Python"), QStringLiteral("Go")},
        {"practiceAutoAdvance", "practice.autoAdvance", true, false},
        {"autoAnswer", "ai.autoAnswer", false, true},
        {"sendScreenshotImage", "ai.sendScreenshotImage", true, false},
        {"defaultLanguage", "session.defaultLanguage", QStringLiteral("en-US"), QStringLiteral("de-DE")},
        {"defaultAnswerLength", "session.defaultAnswerLength", enumValue(AnswerLength::balanced),
         enumValue(AnswerLength::detailed)},
        {"detectMeetings", "general.detectMeetings", false, true},
        {"hasCompletedOnboarding", "general.hasCompletedOnboarding", false, true},
        {"showDockIcon", "general.showDockIcon", false, true},
        {"showMenuBarIcon", "general.showMenuBarIcon", false, true},
    };
    return rows;
}

// What the store holds for a property value: enumerations by their case name.
QVariant storedForm(const QVariant& value) {
    // Each enumeration type needs its own branch. ThemeChoice::light, for example, becomes the
    // text "light". A type without a branch would reach the final return as an enumeration, and
    // the comparison with the stored name would fail.
    if (value.typeId() == qMetaTypeId<OverlayAnchor>()) {
        return name(value.value<OverlayAnchor>());
    }
    if (value.typeId() == qMetaTypeId<ThemeChoice>()) {
        return name(value.value<ThemeChoice>());
    }
    if (value.typeId() == qMetaTypeId<EngineChoice>()) {
        return name(value.value<EngineChoice>());
    }
    if (value.typeId() == qMetaTypeId<PracticeRound>()) {
        return name(value.value<PracticeRound>());
    }
    if (value.typeId() == qMetaTypeId<PracticeDifficulty>()) {
        return name(value.value<PracticeDifficulty>());
    }
    if (value.typeId() == qMetaTypeId<AnswerLength>()) {
        return name(value.value<AnswerLength>());
    }
    // Booleans, numbers and strings are expected in the store exactly as the property holds them.
    return value;
}

// Logs each signal it is connected to by name, with what the object and the store hold for the
// row being assigned at that moment.
class SignalLog final : public QObject {
    Q_OBJECT

public:
    // Keeps references to both arguments, so the settings and the store must outlive the log.
    SignalLog(const AppSettings& settings, const KeyValueStore& store) : settings_(settings), store_(store) {}

    struct Entry {
        QByteArray signal;
        QVariant held;
        QVariant stored;
        bool operator==(const Entry&) const = default;
        // Found by argument-dependent lookup as a friend of Entry. The variants go through the
        // qualified ::PrintTo, because this function's own name would otherwise hide the global
        // one.
        friend void PrintTo(const Entry& entry, std::ostream* out) {
            *out << entry.signal.toStdString() << " held ";
            ::PrintTo(entry.held, out);
            *out << " stored ";
            ::PrintTo(entry.stored, out);
        }
    };

    // Must point at the row under test before any connected signal fires, because record()
    // dereferences it without a check.
    const Row* row = nullptr;
    QList<Entry> entries;

public slots:
    // Takes no arguments, so signals with any parameter list can be connected to it. The signal's
    // name comes from sender() and senderSignalIndex(), which are meaningful only while a signal
    // is being delivered to this slot. Property and store are read at that moment, so an entry
    // shows whether both were already updated when the signal went out.
    void record() {
        entries.append({sender()->metaObject()->method(senderSignalIndex()).name(),
                        settings_.property(row->property), store_.value(QString::fromLatin1(row->key))});
    }

private:
    const AppSettings& settings_;
    const KeyValueStore& store_;
};

// Tests seed the store with put(), create the settings with load() and then inspect the store's
// writes.
class AppSettingsTest : public testing::Test {
protected:
    // Builds new settings over the current store, which stands in for a restart. The previous
    // instance is destroyed, so a reference from an earlier call must not be used afterwards.
    AppSettings& load() {
        settings = std::make_unique<AppSettings>(store);
        return *settings;
    }

    // Goes around the recording, so seeded values don't count as writes made by the settings.
    void put(const char* key, const QVariant& value) {
        store->storage.setValue(value, QString::fromLatin1(key));
    }

    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    std::unique_ptr<AppSettings> settings;
};

TEST_F(AppSettingsTest, TheKeyTableHasEveryPropertyWithItsOwnTypedChangeSignal) {
    const QMetaObject& meta = AppSettings::staticMetaObject;
    // Subtracting the offset leaves out properties inherited from QObject, such as objectName.
    // Adding a property means changing this number and the next one together with the table.
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 44);
    ASSERT_EQ(keyTable().size(), 44u);
    for (const Row& row : keyTable()) {
        // An unknown name gives index -1 and so an invalid property. The assertion stops the test
        // there, before the missing signal is looked at.
        const QMetaProperty property = meta.property(meta.indexOfProperty(row.property));
        ASSERT_TRUE(property.isValid()) << row.property;
        EXPECT_TRUE(property.isWritable()) << row.property;
        const QMetaMethod signal = property.notifySignal();
        // Asserted rather than expected, because the next check reads parameter 0.
        ASSERT_EQ(signal.parameterCount(), 1) << row.property;
        EXPECT_EQ(signal.parameterMetaType(0), property.metaType()) << row.property;
        // Compares types, not values: a default written as a plain int would fail here for a
        // qint64 property.
        EXPECT_EQ(property.metaType(), row.defaultValue.metaType()) << row.property;
    }
}

TEST_F(AppSettingsTest, AnEmptyStoreGivesEveryDefaultAndNothingIsWritten) {
    AppSettings& loaded = load();
    for (const Row& row : keyTable()) {
        EXPECT_EQ(loaded.property(row.property), row.defaultValue) << row.property;
    }
    EXPECT_TRUE(store->writes.isEmpty());
    // The default index 1 stands for 14 points.
    EXPECT_EQ(loaded.fontSize(), 14);
}

TEST_F(AppSettingsTest, StoredValuesLoadByKindAndWithinTheirLimits) {
    // Storing a value under the key must make the property load as the last member.
    struct Case {
        const char* key;
        QVariant stored;
        const char* property;
        QVariant loaded;
    };
    // Numbers that don't fit a qint64 give the default instead of the nearest limit. 9.3e18 lies
    // just past the largest qint64, about 9.22e18, so the opacity is 80, and so it is for -1e19
    // and the largest quint64. The largest qint64 itself fits and is cut to 100.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole-number properties drop the fraction before rounding: an opacity of 84.9 becomes 84 and
    // then 80, while 85 goes to 90. Opacity ends within 20 to 100 and zoom within 0.7 to 1.6, so
    // true, counted as 1, loads as 20. Text isn't parsed as a number or a boolean: "90" leaves the
    // opacity at 80, and "false" leaves suppressEcho true. Numbers aren't turned into text or
    // enumeration cases either, and case names must match exactly, so "Dark" and " brief" give the
    // defaults.
    const std::vector<Case> cases = {
        {"overlay.opacity", qint64(85), "overlayOpacity", qint64(90)},
        {"overlay.opacity", 84.9, "overlayOpacity", qint64(80)},
        {"overlay.opacity", QStringLiteral("90"), "overlayOpacity", qint64(80)},
        {"overlay.opacity", qint64(250), "overlayOpacity", qint64(100)},
        {"overlay.opacity", qint64(5), "overlayOpacity", qint64(20)},
        {"overlay.opacity", true, "overlayOpacity", qint64(20)},
        {"overlay.opacity", nan, "overlayOpacity", qint64(80)},
        {"overlay.opacity", inf, "overlayOpacity", qint64(80)},
        {"overlay.opacity", 1e300, "overlayOpacity", qint64(80)},
        {"overlay.opacity", -1e19, "overlayOpacity", qint64(80)},
        {"overlay.opacity", 9.3e18, "overlayOpacity", qint64(80)},
        {"overlay.opacity", std::numeric_limits<qint64>::max(), "overlayOpacity", qint64(100)},
        {"overlay.opacity", std::numeric_limits<quint64>::max(), "overlayOpacity", qint64(80)},
        {"overlay.opacity", 95, "overlayOpacity", qint64(100)},
        {"overlay.fontSizeIndex", qint64(-1), "fontSizeIndex", qint64(0)},
        {"overlay.fontSizeIndex", qint64(7), "fontSizeIndex", qint64(3)},
        {"overlay.fontSizeIndex", 2.9, "fontSizeIndex", qint64(2)},
        {"overlay.fontSizeIndex", -0.9, "fontSizeIndex", qint64(0)},
        {"overlay.zoom", 1.25, "zoom", 1.3},
        {"overlay.zoom", 0.5, "zoom", 0.7},
        {"overlay.zoom", qint64(2), "zoom", 1.6},
        {"overlay.zoom", QStringLiteral("1.2"), "zoom", 1.0},
        {"overlay.anchor", QStringLiteral("bottomRight"), "anchor", enumValue(OverlayAnchor::bottomRight)},
        {"overlay.anchor", QStringLiteral("BottomRight"), "anchor", enumValue(OverlayAnchor::topCenter)},
        {"overlay.anchor", qint64(3), "anchor", enumValue(OverlayAnchor::topCenter)},
        {"overlay.offsetX", -12.5, "offsetX", -12.5},
        {"overlay.offsetY", qint64(7), "offsetY", 7.0},
        {"overlay.offsetY", QStringLiteral("7"), "offsetY", 0.0},
        {"overlay.screenIndex", qint64(-3), "screenIndex", qint64(0)},
        {"overlay.screenIndex", qint64(12), "screenIndex", qint64(12)},
        {"overlay.transcriptVisible", qint64(0), "isTranscriptVisible", false},
        {"overlay.transcriptMinimized", 0.0, "isTranscriptMinimized", false},
        {"overlay.transcriptMinimized", qint64(2), "isTranscriptMinimized", true},
        {"general.detectMeetings", qint64(1), "detectMeetings", true},
        {"general.detectMeetings", 0.5, "detectMeetings", false},
        {"audio.suppressEcho", QStringLiteral("false"), "suppressEcho", true},
        {"audio.suppressEcho", false, "suppressEcho", false},
        {"overlay.answerHeight", qint64(100), "answerHeight", 180.0},
        {"overlay.answerHeight", 1000.0, "answerHeight", 900.0},
        {"overlay.answerHeight", 412.5, "answerHeight", 412.5},
        {"overlay.theme", QStringLiteral("light"), "overlayTheme", enumValue(ThemeChoice::light)},
        {"app.theme", QStringLiteral("Dark"), "appTheme", enumValue(ThemeChoice::system)},
        {"ai.engine", qint64(1), "engine", enumValue(EngineChoice::onDevice)},
        {"ai.engine", QStringLiteral("server"), "engine", enumValue(EngineChoice::server)},
        {"ai.server.baseURL", QString(), "serverBaseURL", QString()},
        {"ai.server.baseURL", qint64(5), "serverBaseURL", QStringLiteral("http://localhost:11434/v1")},
        {"ai.server.model", true, "serverModel", QString()},
        {"ai.server.contextTokens", qint64(1000), "serverContextTokens", qint64(2048)},
        {"ai.server.contextTokens", qint64(100000), "serverContextTokens", qint64(100000)},
        {"ai.server.contextTokens", 1e20, "serverContextTokens", qint64(8192)},
        {"practice.questionCount", qint64(0), "practiceQuestionCount", qint64(1)},
        {"practice.questionCount", qint64(40), "practiceQuestionCount", qint64(15)},
        {"practice.crossQuestions", qint64(-1), "practiceCrossQuestions", qint64(0)},
        {"practice.crossQuestions", qint64(9), "practiceCrossQuestions", qint64(3)},
        {"practice.round", QStringLiteral("mixed"), "practiceRound", enumValue(PracticeRound::mixed)},
        {"practice.round", QStringLiteral("Behavioural"), "practiceRound",
         enumValue(PracticeRound::technical)},
        {"practice.difficulty", QStringLiteral("hard"), "practiceDifficulty",
         enumValue(PracticeDifficulty::hard)},
        {"session.defaultAnswerLength", QStringLiteral("detailed"), "defaultAnswerLength",
         enumValue(AnswerLength::detailed)},
        {"session.defaultAnswerLength", QStringLiteral(" brief"), "defaultAnswerLength",
         enumValue(AnswerLength::balanced)},
        {"session.defaultLanguage", QStringLiteral("fr-FR"), "defaultLanguage", QStringLiteral("fr-FR")},
    };
    for (const Case& c : cases) {
        // A fresh store for each case keeps a key seeded earlier from affecting the next one. With
        // the default loaded for everything else, only the seeded key can account for the result.
        store = std::make_shared<RecordingStore>();
        put(c.key, c.stored);
        EXPECT_EQ(load().property(c.property), c.loaded)
            << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST_F(AppSettingsTest, LoadingWritesNothingBackAndSettersApplyNoLimits) {
    put("overlay.opacity", qint64(250));
    AppSettings& loaded = load();
    EXPECT_EQ(loaded.overlayOpacity(), 100);
    // The limit applies to the value in memory alone: the property reads 100 while the store still
    // holds 250.
    EXPECT_EQ(store->value(QStringLiteral("overlay.opacity")), QVariant(qint64(250)));

    // 5 is below the loading minimum of 20, yet the setter holds and stores it as given.
    loaded.setOverlayOpacity(5);
    loaded.setServerContextTokens(1024);
    EXPECT_EQ(loaded.overlayOpacity(), 5);
    EXPECT_EQ(store->value(QStringLiteral("overlay.opacity")), QVariant(qint64(5)));
    EXPECT_EQ(store->value(QStringLiteral("ai.server.contextTokens")), QVariant(qint64(1024)));
    // Reloading applies the minimum again, so the stored 1024 comes back as 2048. This call also
    // destroys the object that loaded refers to, so it has to stay last.
    EXPECT_EQ(load().serverContextTokens(), 2048);
}

TEST_F(AppSettingsTest, EveryAssignmentIsStoredWithItsKindAndAnnounced) {
    AppSettings& loaded = load();
    int announcements = 0;
    QObject::connect(&loaded, &AppSettings::changed, [&] { ++announcements; });
    for (const Row& row : keyTable()) {
        // The same value is assigned twice on purpose. The second assignment changes nothing, but
        // it must still cause one write and one announcement.
        for (const QVariant& value : {row.other, row.other}) {
            store->writes.clear();
            const int before = announcements;
            ASSERT_TRUE(loaded.setProperty(row.property, value)) << row.property;
            // Stops the test before front() would be called on an empty list.
            ASSERT_EQ(store->writes.size(), 1) << row.property;
            EXPECT_EQ(store->writes.front().first, QString::fromLatin1(row.key));
            const QVariant written = store->writes.front().second;
            // The type is compared separately because QVariant's equality converts between numeric
            // types, so an int 50 would equal a qint64 50.
            EXPECT_EQ(written.typeId(), storedForm(value).typeId()) << row.property;
            EXPECT_EQ(written, storedForm(value)) << row.property;
            EXPECT_EQ(announcements, before + 1) << row.property;
        }
    }
    // By now every key holds its row's second value, so this reload checks that they all load side
    // by side. It replaces the instance behind loaded, which must not be used below.
    const AppSettings& reloaded = load();
    for (const Row& row : keyTable()) {
        EXPECT_EQ(reloaded.property(row.property), row.other) << row.property;
    }
}

TEST_F(AppSettingsTest, ChangeSignalsCarryTheNewValueOnceItIsHeldAndStored) {
    AppSettings& loaded = load();
    QList<QString> log;
    QObject::connect(&loaded, &AppSettings::changed, [&] { log.append(QStringLiteral("object")); });
    // Reads the property and the store from inside the handler, so the logged text shows all three
    // values at the time of the signal. A signal sent before the write would log "stored 0".
    QObject::connect(&loaded, &AppSettings::autoAnswerChanged, [&](bool value) {
        log.append(QStringLiteral("autoAnswer %1 held %2 stored %3")
                       .arg(value)
                       .arg(loaded.autoAnswer())
                       .arg(store->value(QStringLiteral("ai.autoAnswer")).toBool()));
    });
    QObject::connect(&loaded, &AppSettings::zoomChanged,
                     [&](double value) { log.append(QStringLiteral("zoom %1").arg(value)); });
    QObject::connect(&loaded, &AppSettings::anchorChanged,
                     [&](OverlayAnchor value) { log.append(QStringLiteral("anchor ") + name(value)); });
    QObject::connect(&loaded, &AppSettings::voiceNameChanged,
                     [&](const QString& value) { log.append(QStringLiteral("voice ") + value); });
    loaded.setAutoAnswer(true);
    // Repeats the value already held. The log must still gain another pair of entries, and the
    // store another write.
    loaded.setAutoAnswer(true);
    loaded.setZoom(1.2);
    loaded.setAnchor(OverlayAnchor::bottomLeft);
    loaded.setVoiceName(QStringLiteral("alice"));
    // Five assignments give ten entries, with the general signal ahead of the property's own
    // signal in each pair.
    EXPECT_EQ(log, (QList<QString>{"object", "autoAnswer 1 held 1 stored 1", "object",
                                   "autoAnswer 1 held 1 stored 1", "object", "zoom 1.2", "object",
                                   "anchor bottomLeft", "object", "voice alice"}));
    EXPECT_EQ(writtenKeys(*store), (QStringList{"ai.autoAnswer", "ai.autoAnswer", "overlay.zoom",
                                                "overlay.anchor", "voice.name"}));
}

TEST_F(AppSettingsTest, EachAssignmentSignalsTheObjectThenItsOwnPropertyOnceHeldAndStored) {
    AppSettings& loaded = load();
    SignalLog log(loaded, *store);
    const QMetaObject& meta = AppSettings::staticMetaObject;
    // indexOfSlot() expects the normalized signature. Having the slot as a QMetaMethod allows it
    // to be connected to signals that are known only through reflection.
    const QMetaMethod record =
        SignalLog::staticMetaObject.method(SignalLog::staticMetaObject.indexOfSlot("record()"));
    QObject::connect(&loaded, QMetaMethod::fromSignal(&AppSettings::changed), &log, record);
    // Starts at the class's own first property, so QObject's objectName signal isn't connected.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        QObject::connect(&loaded, meta.property(i).notifySignal(), &log, record);
    }
    for (const Row& row : keyTable()) {
        // Set before the assignment, because the signals arrive while setProperty() is still
        // running.
        log.row = &row;
        log.entries.clear();
        loaded.setProperty(row.property, row.other);
        const QVariant stored = storedForm(row.other);
        // Exactly two entries are allowed, so a signal from another property would fail the row.
        // The second name follows a fixed pattern: zoom must send zoomChanged.
        EXPECT_EQ(log.entries,
                  (QList<SignalLog::Entry>{{"changed", row.other, stored},
                                           {QByteArray(row.property) + "Changed", row.other, stored}}))
            << row.property;
    }
}

TEST_F(AppSettingsTest, AdjustmentsStepWithinTheOverlayLimits) {
    AppSettings& loaded = load();
    // Each tuple holds the start, the number of steps and the result. A step is ten points, so
    // three steps down from 80 give 50. One step up from 85 ends at 100, since results are
    // multiples of ten. The extreme starts are possible because the setter has no limits, and
    // stepping from them must reach the nearest limit without wrapping round.
    const std::vector<std::tuple<qint64, int, qint64>> opacity = {
        {80, 1, 90},
        {100, 1, 100},
        {20, -1, 20},
        {85, 1, 100},
        {80, -3, 50},
        {std::numeric_limits<qint64>::max(), 1, 100},
        {std::numeric_limits<qint64>::min(), -1, 20},
    };
    for (const auto& [start, steps, result] : opacity) {
        loaded.setOverlayOpacity(start);
        loaded.adjustOpacity(steps);
        EXPECT_EQ(loaded.overlayOpacity(), result) << start << " + " << steps;
    }
    // Steps are a tenth each and stop at 1.6 and 0.7. The comparison allows a few units of
    // rounding in the last place, as sums of tenths aren't exact in binary.
    const std::vector<std::tuple<double, int, double>> zoom = {{1.0, 1, 1.1}, {1.6, 1, 1.6}, {0.7, -1, 0.7}};
    for (const auto& [start, steps, result] : zoom) {
        loaded.setZoom(start);
        loaded.adjustZoom(steps);
        EXPECT_DOUBLE_EQ(loaded.zoom(), result) << start << " + " << steps;
    }
    const std::vector<std::tuple<qint64, int, qint64>> fontSize = {
        {3, 1, 3}, {0, -1, 0}, {1, 1, 2}, {std::numeric_limits<qint64>::max(), 1, 3}};
    for (const auto& [start, steps, result] : fontSize) {
        loaded.setFontSizeIndex(start);
        loaded.adjustFontSize(steps);
        EXPECT_EQ(loaded.fontSizeIndex(), result) << start << " + " << steps;
    }
    // The four sizes belong to indexes 0 to 3. An index outside that range, which the setter
    // accepts, uses the nearest end: -5 gives 12 points and 7 gives 19.
    const std::vector<std::pair<qint64, double>> sizes = {
        {-5, 12}, {0, 12}, {1, 14}, {2, 16}, {3, 19}, {7, 19}, {std::numeric_limits<qint64>::min(), 12}};
    for (const auto& [index, points] : sizes) {
        loaded.setFontSizeIndex(index);
        EXPECT_EQ(loaded.fontSize(), points) << index;
    }
}

TEST_F(AppSettingsTest, ResetAndSnapAssignEachPropertyInTurn) {
    AppSettings& loaded = load();
    loaded.setAnchor(OverlayAnchor::bottomLeft);
    loaded.setOffsetX(30);
    loaded.setOverlayOpacity(40);
    loaded.setZoom(1.5);
    // Drops the writes made while setting up, so the next list shows those of the reset alone. The
    // counter is likewise connected only after the setup.
    store->writes.clear();
    int announcements = 0;
    QObject::connect(&loaded, &AppSettings::changed, [&] { ++announcements; });

    loaded.resetAppearance();
    // Font size and answer height already had their defaults, yet they are written too, because
    // the reset assigns without comparing.
    EXPECT_EQ(writtenKeys(*store), (QStringList{"overlay.opacity", "overlay.fontSizeIndex", "overlay.zoom",
                                                "overlay.answerHeight"}));
    EXPECT_EQ(loaded.overlayOpacity(), 80);
    EXPECT_EQ(loaded.fontSizeIndex(), 1);
    EXPECT_EQ(loaded.zoom(), 1.0);
    EXPECT_EQ(loaded.answerHeight(), 380);
    // Position isn't part of the appearance: anchor and offset keep the values set above.
    EXPECT_EQ(loaded.anchor(), OverlayAnchor::bottomLeft);
    EXPECT_EQ(loaded.offsetX(), 30);

    store->writes.clear();
    // Moving to an anchor also returns both offsets to zero, so the earlier horizontal offset of
    // 30 doesn't carry over.
    loaded.snap(OverlayAnchor::topRight);
    EXPECT_EQ(writtenKeys(*store), (QStringList{"overlay.anchor", "overlay.offsetX", "overlay.offsetY"}));
    EXPECT_EQ(store->value(QStringLiteral("overlay.anchor")), QVariant(QStringLiteral("topRight")));
    EXPECT_EQ(store->value(QStringLiteral("overlay.offsetX")), QVariant(0.0));
    // Four assignments from the reset and three from the snap, each announced once. The counter
    // isn't cleared between them.
    EXPECT_EQ(announcements, 7);
}

TEST_F(AppSettingsTest, PracticeSetupAndServerConfigurationAreBuiltFromThePreferences) {
    AppSettings& loaded = load();
    loaded.setPracticeTopics(QStringLiteral(" graphs, SQL "));
    loaded.setPracticeRound(PracticeRound::behavioural);
    loaded.setPracticeDifficulty(PracticeDifficulty::hard);
    // Out of range on purpose: the setup built below must raise this 0 to 1 and the -4 cross
    // questions to 0, while the topics keep their surrounding spaces.
    loaded.setPracticeQuestionCount(0);
    loaded.setPracticeCrossQuestions(-4);
    loaded.setPracticeIncludesCoding(false);
    loaded.setPracticeCodingLanguage(QStringLiteral("go"));
    EXPECT_EQ(loaded.practiceSetup(),
              PracticeSetup(QStringLiteral(" graphs, SQL "), PracticeRound::behavioural,
                            PracticeDifficulty::hard, 1, 0, false, QStringLiteral("go")));
    loaded.setPracticeQuestionCount(40);
    // There is no upper limit at this point, so 40 passes through, although loading 40 from the
    // store would give 15.
    EXPECT_EQ(loaded.practiceSetup().questionCount(), 40);

    loaded.setServerBaseURL(QStringLiteral(" http://localhost:1234/v1/ "));
    loaded.setServerAcceptsImages(true);
    loaded.setServerContextTokens(1000);
    // Address and key are expected with their spaces and trailing slash intact, and the token
    // limit stays at 1000 although loading would raise it to 2048. Building the configuration
    // copies the preferences without tidying them.
    ModelServerConfiguration expected;
    expected.baseURL = QStringLiteral(" http://localhost:1234/v1/ ");
    expected.apiKey = QStringLiteral("  key ");
    expected.acceptsImages = true;
    expected.contextTokenLimit = 1000;
    // The model is set in the user's own build configuration.
    expected.modelSetting = QStringLiteral("SERVER_MODEL in ") + AppConfig::shownPath(AppConfig::userFile());
    EXPECT_EQ(loaded.serverConfiguration(QStringLiteral("  key ")), expected);
    EXPECT_TRUE(loaded.serverConfiguration(QString()).model.isEmpty());
}

TEST_F(AppSettingsTest, ApplyWritesTheBuildConfigurationAtEveryStart) {
    // The values differ from the defaults, for example 4096 tokens against 8192, so a setting that
    // apply() left alone would be noticed.
    AppConfig config;
    config.sendScreenshotImage = false;
    config.serverBaseURL = QStringLiteral("http://127.0.0.1:8080/v1");
    config.serverModel = QStringLiteral("m");
    config.serverContextTokens = 4096;
    config.serverAcceptsImages = true;
    // Listed in the order in which apply() must write them.
    const QStringList sevenKeys = {
        "ai.engine",       "speech.refineWithCloud",  "ai.sendScreenshotImage", "ai.server.baseURL",
        "ai.server.model", "ai.server.contextTokens", "ai.server.acceptsImages"};
    // The configured engine and cloud availability go in; the resulting engine and
    // refineTranscript come out.
    struct Case {
        EngineChoice configured;
        bool cloudAvailable;
        EngineChoice engine;
        bool refine;
    };
    // Without the cloud, a configured cloud engine falls back to onDevice. Refinement is on only
    // where the cloud engine is actually chosen: the server case has the cloud available and still
    // gets false.
    const std::vector<Case> cases = {
        {EngineChoice::cloud, false, EngineChoice::onDevice, false},
        {EngineChoice::cloud, true, EngineChoice::cloud, true},
        {EngineChoice::server, true, EngineChoice::server, false},
        {EngineChoice::onDevice, false, EngineChoice::onDevice, false},
    };
    // One instance serves all cases, so the third must turn off the refinement that the second
    // turned on.
    AppSettings& loaded = load();
    for (const Case& c : cases) {
        config.engine = c.configured;
        store->writes.clear();
        loaded.apply(config, c.cloudAvailable);
        // All seven keys are written on each call, including those whose values are the same as in
        // the previous case.
        EXPECT_EQ(writtenKeys(*store), sevenKeys);
        EXPECT_EQ(loaded.engine(), c.engine);
        EXPECT_EQ(loaded.refineTranscript(), c.refine);
        EXPECT_FALSE(loaded.sendScreenshotImage());
        EXPECT_EQ(loaded.serverBaseURL(), config.serverBaseURL);
        EXPECT_EQ(loaded.serverModel(), config.serverModel);
        EXPECT_EQ(loaded.serverContextTokens(), 4096);
        EXPECT_TRUE(loaded.serverAcceptsImages());
    }
}

TEST(AppSettingsOverPreferencesFile, AssignedValuesComeBackAtTheNextLaunch) {
    // Directory and virtual clock are declared outside the inner block, so both outlive the two
    // UserDefaults objects that use them.
    QTemporaryDir home;
    velmo::test::VirtualTime time;
    {
        auto defaults = std::make_shared<UserDefaults>(home.path(), QStringLiteral("TalkZaffo"), time, time);
        AppSettings settings(std::make_shared<UserDefaultsStore>(defaults));
        for (const Row& row : keyTable()) {
            settings.setProperty(row.property, row.other);
        }
        // Moves the virtual clock on by the write delay while the first instance still exists, so
        // that the delayed write happens before the block ends.
        time.advance(UserDefaults::writeDelay);
    }
    // Opens the same directory and name after the first instance's block has ended, so the values
    // must come from what was saved.
    auto defaults = std::make_shared<UserDefaults>(home.path(), QStringLiteral("TalkZaffo"), time, time);
    const AppSettings settings(std::make_shared<UserDefaultsStore>(defaults));
    for (const Row& row : keyTable()) {
        EXPECT_EQ(settings.property(row.property), row.other) << row.property;
    }
    // Equality would accept another numeric type for 1.3, so the type that comes back is checked
    // by itself.
    EXPECT_EQ(defaults->object(QStringLiteral("overlay.zoom")).typeId(), QMetaType::Double);
}

} // namespace

#include "AppSettingsTests.moc"
