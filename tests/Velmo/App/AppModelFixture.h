/*
 * Builds application models for tests, with the services around them replaced by in-memory or fake
 * ones. A test first changes members such as `config` or `permissionsBackend`, then calls
 * makeModel, which hands their current values to a new AppModel and connects its signals to the
 * records at the end of the class. One VirtualTime serves as clock and scheduler, so delayed work
 * waits until a test runs or advances it. Store and database belong to the fixture, so models made
 * one after another see the same data.
 */
#pragma once

#include "FakeAccountTransport.h"
#include "FakeEngineFactory.h"
#include "Model/AppModel.h"
#include "Services/UnavailableKeyGrabber.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedSpeechRecognizer.h"
#include "support/VirtualTime.h"

#include <Account/MemoryAuthSessionStore.h>
#include <Settings/InMemoryStore.h>
#include <gtest/gtest.h>

namespace velmo::test {

// A desktop without a sound server: every permission stays as it starts.
class SilentPermissionsBackend final : public app::PermissionsBackend {
public:
    // An empty optional is neither yes nor no, which leaves the permission as it was.
    std::optional<bool> hasMicrophone() override { return std::nullopt; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override { return nullptr; }
    void playCheckSound() override {}
    std::optional<QString> openSoundSettings() override { return std::nullopt; }
};

// Answers every save dialog with `path` (none: the user cancels), noting the names it proposed.
class FakeSaveLocations final : public app::SaveLocationChooser {
public:
    std::optional<QString> choose(const QString& suggestedName) override {
        // Noted before the answer is given, so a cancelled dialog leaves its proposed name too.
        suggested.push_back(suggestedName);
        return path;
    }

    std::optional<QString> path;
    QStringList suggested;
};

class FakeClipboard final : public app::TextClipboard {
public:
    // Appends instead of replacing, so a test can see how often and in which order texts were
    // copied.
    void setText(const QString& text) override { texts.push_back(text); }

    QStringList texts;
};

// An application model over an in-memory database, in-memory preferences, a desktop that grabs no
// keys, a meeting monitor that finds no processes, and virtual time.
class AppModelFixture : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list: `store` has to
    // stay declared above `settings`, which is built on it.
    AppModelFixture()
        : store(std::make_shared<core::InMemoryStore>()), settings(store),
          database(core::Database::inMemory().value()) {}

    // The account goes in as a plain pointer, null unless makeAccount ran earlier. The fixture
    // goes on owning it, so makeAccount must not run again while a model is alive: it would
    // destroy the object the model was given.
    std::unique_ptr<app::AppModel> makeModel(std::optional<QString> directKey = std::nullopt) {
        // Designated initialisers have to follow the field order of AppModelServices. `keyGrabber`
        // is moved out for the first model and is null from then on, so later models get a new
        // UnavailableKeyGrabber.
        auto model = std::make_unique<app::AppModel>(app::AppModelServices{
            .settings = settings,
            .database = database,
            .config = config,
            .account = account.get(),
            .directKey = std::move(directKey),
            .engines = engines,
            .speechPlayer = nullptr,
            .systemVoice = nullptr,
            .saveLocations = saveLocations,
            .clipboard = clipboard,
            .speechRecognizer = recognizer,
            .permissions =
                std::make_unique<app::Permissions>(permissionsBackend(), store, time, desktopSession),
            .hotkeys = std::make_unique<app::HotkeyManager>(
                keyGrabber ? std::move(keyGrabber) : std::make_unique<app::UnavailableKeyGrabber>()),
            .meetingMonitor = std::make_unique<app::MeetingMonitor>(
                [] { return std::optional<std::vector<core::AudioInputProcess>>(); }, time),
            .clock = time,
            .scheduler = time,
            .audioBackend = audioBackend,
            .overlays = overlays,
            .screenCapturers = screenCapturers,
        });
        // Connected once the model exists, so signals sent by its constructor are not recorded.
        // The lambdas capture the fixture, and the model must not outlive it.
        QObject::connect(model.get(), &app::AppModel::meetingPromptWanted,
                         [this](const std::optional<QString>& appName) { prompts.push_back(appName); });
        QObject::connect(model.get(), &app::AppModel::mainWindowWanted, [this] { ++mainWindowShown; });
        QObject::connect(model.get(), &app::AppModel::mainWindowHideWanted, [this] { ++mainWindowHidden; });
        QObject::connect(model.get(), &app::AppModel::windowPrivacyWanted, [this] { ++privacyApplied; });
        return model;
    }

    // A sign-in model over the fake service, holding `stored` once the store has loaded.
    void makeAccount(std::optional<core::AuthSession> stored = std::nullopt) {
        // This store is not kept by the fixture. A test that wants to read it back has to hold its
        // own pointer and build the account itself.
        account = std::make_unique<app::AccountModel>(
            core::ServerEndpoints(u"https://cloud.example.com", u"publishable"),
            std::make_shared<core::MemoryAuthSessionStore>(stored, time), time, time, accountTransport);
        time.runPending();
    }

    // The access token also shapes the second value: `old` gives `r-old`. The expiry counts from
    // the virtual now, so advancing the time uses up secondsLeft.
    core::AuthSession signedIn(const QString& access, double secondsLeft = 3600) const {
        return {access, QStringLiteral("r-") + access, time.now() + secondsLeft, QStringLiteral("user-1"),
                QStringLiteral("me@example.com")};
    }

    // Fills the descriptive fields with real values, so that a text lost on the way to or from the
    // database shows when whole records are compared.
    core::Session storedSession(const QString& id, core::SessionStatus status = core::SessionStatus::ready,
                                const QString& title = QStringLiteral("Stored")) {
        core::Session session;
        session.id = id;
        session.title = title;
        session.kind = core::SessionKind::sales;
        session.company = QStringLiteral("Acme");
        session.role = QStringLiteral("Buyer");
        session.background = QStringLiteral("Ten years in procurement.");
        session.briefing = QStringLiteral("They want a discount.");
        session.extraInstructions = QStringLiteral("Keep it short.");
        session.languageIdentifier = QStringLiteral("de-DE");
        session.status = status;
        session.createdAt = time.now() - 100;
        // The times fit the status: a ready session has neither, a live one started 90 seconds
        // ago, an ended one also stopped 10 seconds ago. With creation 100 seconds back they stay
        // in order.
        if (status != core::SessionStatus::ready)
            session.startedAt = time.now() - 90;
        if (status == core::SessionStatus::ended)
            session.endedAt = time.now() - 10;
        // ASSERT_TRUE returns without a value and would not compile in a function that returns
        // one.
        EXPECT_TRUE(database->saveSession(session));
        return session;
    }

    // A live record of the session as the running live session holds it (never started here).
    std::shared_ptr<core::LiveSession> liveOf(core::Session session) {
        // Changes its own copy only. The caller's record and the database row keep their status,
        // which lets tests tell the live copy from the stored one.
        session.status = core::SessionStatus::live;
        session.startedAt = time.now() - 30;
        return std::make_shared<core::LiveSession>(
            session, core::LiveSession::Dependencies{
                         .settings = settings, .database = database, .clock = time, .scheduler = time});
    }

    void storeSegment(const QString& sessionID, core::Speaker speaker, const QString& text, double at) {
        // The id is made from session and start, so two segments of one session need different
        // start times: session `s` at 5 gives `seg-s-5`.
        ASSERT_TRUE(database->saveSegment(
            {QStringLiteral("seg-%1-%2").arg(sessionID).arg(at), sessionID, speaker, text, at, at + 1}));
    }

    // Makes the database fail every `operation` (INSERT, UPDATE or DELETE) on the table.
    void refuse(const QString& operation, const QString& table) {
        // The trigger fires for each affected row, so a statement that touches no row still
        // succeeds. It stays for the life of the database, and its name comes from operation and
        // table: refusing the same pair twice on one database fails.
        ASSERT_TRUE(
            database->connection().execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 "
                                                          "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
                                               .arg(operation, table)));
    }

    static core::AppConfig onDeviceConfig() {
        core::AppConfig config;
        config.engine = core::EngineChoice::onDevice;
        return config;
    }

    // Declared first and so destroyed last: the members below that were given it can rely on it
    // until they are gone.
    VirtualTime time;
    std::shared_ptr<core::InMemoryStore> store;
    core::AppSettings settings;
    core::AppConfig config = onDeviceConfig();
    std::shared_ptr<core::Database> database;
    std::shared_ptr<FakeEngineFactory> engines = std::make_shared<FakeEngineFactory>(time);
    std::shared_ptr<FakeAccountTransport> accountTransport = std::make_shared<FakeAccountTransport>();
    // Null until a test makes an account, and a model made before that runs without one.
    std::unique_ptr<app::AccountModel> account;
    std::shared_ptr<FakeSaveLocations> saveLocations = std::make_shared<FakeSaveLocations>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ScriptedSpeechRecognizer> recognizer = std::make_shared<ScriptedSpeechRecognizer>();
    // The desktop the model's permissions are read from.
    std::function<std::unique_ptr<app::PermissionsBackend>()> permissionsBackend = [] {
        return std::make_unique<SilentPermissionsBackend>();
    };
    app::DesktopSession desktopSession = app::DesktopSession::x11;
    // One entry for each meetingPromptWanted signal, in order: a name opens a prompt, an empty
    // entry closes it.
    std::vector<std::optional<QString>> prompts;
    // What the model is built with for live sessions; by default a desktop without global grabs,
    // audio or overlays. The grabber goes to the first model made.
    std::unique_ptr<app::GlobalKeyGrabber> keyGrabber = std::make_unique<app::UnavailableKeyGrabber>();
    std::shared_ptr<core::LiveAudioBackend> audioBackend;
    app::LiveOverlayFactory overlays;
    std::function<std::shared_ptr<core::ScreenCapturing>(std::function<std::optional<quint32>()>)>
        screenCapturers;
    // These count signals over the whole test, not per model, so a test that loops over cases has
    // to reset them.
    int mainWindowShown = 0;
    int mainWindowHidden = 0;
    int privacyApplied = 0;
};

} // namespace velmo::test
