#pragma once

#include "Live/LiveSession.h"
#include "Overlay/AnswerShortcutTexts.h"
#include "Overlay/OverlayContext.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"
#include "support/FakeAudioBackend.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedAnswerEngine.h"
#include "support/ScriptedScreenCapturer.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velmo::test {

// A started live session without audio over an in-memory database and in-memory preferences,
// in virtual time, answering through a scripted engine. Speech comes in through say(); the audio
// sources start only when toggled, on a fake back-end, and screenshots come from a scripted
// capturer.
class LivePanelFixture : public ::testing::Test {
protected:
    LivePanelFixture()
        : database(core::Database::inMemory().value()), settings(std::make_shared<core::InMemoryStore>()),
          engine(std::make_shared<ScriptedAnswerEngine>(time)),
          capturer(std::make_shared<ScriptedScreenCapturer>(time)),
          backend(std::make_shared<FakeAudioBackend>(time)) {
        core::Session session;
        session.id = QStringLiteral("session-1");
        session.title = QStringLiteral("Interview");
        session.languageIdentifier = QStringLiteral("en-US");
        session.createdAt = 1'700'000'000;
        live = std::make_unique<core::LiveSession>(
            session, core::LiveSession::Dependencies{
                         .settings = settings,
                         .database = database,
                         .clock = time,
                         .scheduler = time,
                         .engineProvider = [this] { return std::shared_ptr<core::AnswerEngine>(engine); },
                         .screenCapturer = capturer,
                         .audioBackend = backend});
        live->start(false, std::nullopt);
        time.runPending();
    }

    // The Linux texts of the panel's global shortcuts.
    static app::AnswerShortcutTexts shortcuts() {
        return {QStringLiteral("Ctrl+Alt+\u2190"), QStringLiteral("Ctrl+Alt+\u2192"),
                QStringLiteral("Ctrl+Alt+\u232B")};
    }

    // A finished remark of the other side, `offset` seconds into the session.
    void say(const QString& text, double offset = 2) {
        live->ingest(core::SpeechUpdate{text, true, offset - 1, offset}, core::Speaker::them);
    }

    // Asks for an answer and streams `pieces` into it; it completes when `finish` holds.
    void answer(const QStringList& pieces, bool finish = true) {
        live->requestAnswer();
        time.runPending();
        for (const QString& piece : pieces) {
            engine->latestFeed().send(piece);
            time.runPending();
        }
        if (finish) {
            engine->latestFeed().finish();
            time.runPending();
        }
    }

    // A context for the overlay's pieces with the host's commands and the window's; it lives as
    // long as the fixture.
    app::OverlayContext& contextWith(app::OverlayHost host, app::OverlayContext::Window window = {}) {
        contexts.push_back(std::make_unique<app::OverlayContext>(settings, std::move(host)));
        contexts.back()->setWindow(std::move(window));
        return *contexts.back();
    }

    VirtualTime time;
    std::shared_ptr<core::Database> database;
    core::AppSettings settings;
    std::shared_ptr<ScriptedAnswerEngine> engine;
    std::shared_ptr<ScriptedScreenCapturer> capturer;
    std::shared_ptr<FakeAudioBackend> backend;
    std::unique_ptr<core::LiveSession> live;
    app::OverlayContext context{settings, {}};
    std::vector<std::unique_ptr<app::OverlayContext>> contexts;
};

} // namespace velmo::test
