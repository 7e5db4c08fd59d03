#pragma once

#include "../App/AppModelFixture.h"
#include "Screens/Review/SessionReviewView.h"
#include "support/ScriptedAnswerEngine.h"

#include <QCoreApplication>
#include <memory>

namespace velmo::test {

// A review page over the application model of AppModelFixture, and a live session that runs
// without audio, its speech given through say() and its answers from a scripted engine.
class ReviewFixture : public AppModelFixture {
protected:
    std::unique_ptr<app::SessionReviewView> makeReview(const core::Session& session,
                                                       app::ReviewTab tab = app::ReviewTab::transcript) {
        if (!model)
            model = makeModel();
        auto review = std::make_unique<app::SessionReviewView>(*model, *model->session(session.id), tab);
        review->resize(820, 640);
        review->show();
        return review;
    }

    // Starts the session live and hands it to the model.
    core::LiveSession& startLive(const core::Session& session) {
        if (!model)
            model = makeModel();
        auto live = std::make_shared<core::LiveSession>(
            session, core::LiveSession::Dependencies{
                         .settings = settings,
                         .database = database,
                         .clock = time,
                         .scheduler = time,
                         .engineProvider = [this] { return std::shared_ptr<core::AnswerEngine>(engine); }});
        live->start(false, std::nullopt);
        time.runPending();
        model->setLive(live);
        return *live;
    }

    // Speech of `speaker`, final or still being recognised, `offset` seconds into the session.
    static void say(core::LiveSession& live, const QString& text, bool isFinal, double offset,
                    core::Speaker speaker = core::Speaker::them) {
        live.ingest(core::SpeechUpdate{text, isFinal, offset - 1, offset}, speaker);
    }

    void storeMessage(const QString& sessionID, const QString& id, core::AIMessageKind kind,
                      const QString& content, core::AIMessageStatus status = core::AIMessageStatus::complete,
                      double at = 0) {
        ASSERT_TRUE(
            database->saveMessage({id, sessionID, kind, QStringLiteral("Question ") + id, content, status,
                                   QStringLiteral("engine"), std::nullopt, at ? at : time.now()}));
    }

    // Runs what the pages queued for once the current event is over.
    static void settle() { QCoreApplication::processEvents(); }

    std::shared_ptr<ScriptedAnswerEngine> engine = std::make_shared<ScriptedAnswerEngine>(time);
    std::unique_ptr<app::AppModel> model;
};

} // namespace velmo::test
