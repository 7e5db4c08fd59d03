#pragma once

#include "LiveSessionFixture.h"
#include "support/ScriptedAnswerEngine.h"
#include "support/ScriptedScreenCapturer.h"

#include <memory>

namespace velmo::test {

// A started session without audio that answers through a scripted engine and takes screenshots
// with a scripted capturer. Speech comes in through say() and saying(); offsets are seconds from
// the session's start.
class LiveAnswersFixture : public LiveSessionFixture {
protected:
    LiveAnswersFixture()
        : engine(std::make_shared<ScriptedAnswerEngine>(time)),
          capturer(std::make_shared<ScriptedScreenCapturer>(time)) {}

    // The provider hands out whatever `engine` holds when it is asked.
    std::unique_ptr<core::LiveSession> makeAnswering(const core::Session& session, bool withCapturer = true) {
        auto services = dependencies();
        services.engineProvider = [this] { return std::shared_ptr<core::AnswerEngine>(engine); };
        services.screenCapturer = withCapturer ? capturer : nullptr;
        auto live = std::make_unique<core::LiveSession>(session, std::move(services));
        live->start(false, std::nullopt);
        started = time.now();
        return live;
    }
    std::unique_ptr<core::LiveSession> makeAnswering(bool withCapturer = true) {
        return makeAnswering(makeSession(), withCapturer);
    }

    // A finished remark that ends `end` seconds after the start.
    void say(core::LiveSession& live, const QString& text, double end,
             core::Speaker speaker = core::Speaker::them) {
        live.ingest(core::SpeechUpdate{text, true, end - 1, end}, speaker);
    }
    // Unfinished speech of the other side.
    void saying(core::LiveSession& live, const QString& text, double end) {
        live.ingest(core::SpeechUpdate{text, false, end - 1, end}, core::Speaker::them);
    }

    // The remarks an automatic request answers, as the prompt quotes them.
    static QString remarksOf(const core::AnswerRequest& request) {
        const QString lead = QStringLiteral("Their latest remarks: \"");
        const auto from = request.prompt.indexOf(lead);
        if (from < 0) {
            return QString();
        }
        const auto start = from + lead.size();
        return request.prompt.mid(start, request.prompt.indexOf(QStringLiteral("\"\n\n"), start) - start);
    }

    std::optional<core::AIMessage> storedMessage(const QString& id) {
        const auto stored = database->messages(QStringLiteral("session-1"));
        if (!stored) {
            return std::nullopt;
        }
        for (const auto& message : *stored) {
            if (message.id == id) {
                return message;
            }
        }
        return std::nullopt;
    }
    std::size_t storedMessageCount() {
        const auto stored = database->messages(QStringLiteral("session-1"));
        return stored ? stored->size() : 0;
    }

    std::shared_ptr<ScriptedAnswerEngine> engine;
    std::shared_ptr<ScriptedScreenCapturer> capturer;
    // When the session started: remarks end at this plus their offset.
    double started = 0;
};

} // namespace velmo::test
