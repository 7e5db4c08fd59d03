/*
 * Gives tests a live session that touches no disk, audio device or real clock. One VirtualTime
 * serves as clock and scheduler and also drives the fake audio back-end, so advancing it moves
 * everything together. Tests build a Session, hand it to makeLive and keep the result, while
 * database, settings and back-end stay reachable in the fixture.
 */
#pragma once

#include "Live/LiveSession.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"
#include "support/FakeAudioBackend.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmo::test {

// A session over an in-memory database and in-memory preferences, in virtual time.
class LiveSessionFixture : public ::testing::Test {
protected:
    LiveSessionFixture()
        : database(core::Database::inMemory().value()), settings(std::make_shared<core::InMemoryStore>()),
          backend(std::make_shared<FakeAudioBackend>(time)) {}

    // Fixed values keep the results repeatable. The default identifier is the one segment() uses,
    // so the two match without further arguments.
    static core::Session makeSession(const QString& id = QStringLiteral("session-1")) {
        core::Session session;
        session.id = id;
        session.title = QStringLiteral("Interview");
        session.languageIdentifier = QStringLiteral("en-US");
        session.saveTranscript = true;
        session.createdAt = 1'700'000'000;
        return session;
    }

    // The services every session here shares: the fake audio back-end and nothing that answers,
    // speaks or takes screenshots.
    core::LiveSession::Dependencies dependencies() {
        return {.settings = settings,
                .database = database,
                .clock = time,
                .scheduler = time,
                .audioBackend = backend};
    }

    // Leaves both refinement services empty unless a test passes them.
    std::unique_ptr<core::LiveSession> makeLive(const core::Session& session,
                                                core::LiveSession::RefinerProvider refiner = {},
                                                core::LiveSession::RefinementAudio audio = {}) {
        auto services = dependencies();
        services.refinerProvider = std::move(refiner);
        services.refinementAudio = std::move(audio);
        return std::make_unique<core::LiveSession>(session, std::move(services));
    }

    // Derives the text from the identifier, so "a" reads "Words of a" and segments can be told
    // apart by their text.
    core::TranscriptSegment segment(const QString& id, core::Speaker speaker, double start, double end,
                                    const QString& sessionID = QStringLiteral("session-1")) {
        return core::TranscriptSegment{id, sessionID, speaker, QStringLiteral("Words of ") + id, start, end};
    }

    // Declared first, since the back-end is built with it and has to be destroyed before it.
    VirtualTime time;
    std::shared_ptr<core::Database> database;
    core::AppSettings settings;
    std::shared_ptr<FakeAudioBackend> backend;
};

} // namespace velmo::test
