#pragma once

#include "../App/AppModelFixture.h"
#include "FakeMicrophones.h"
#include "Screens/Connect/ConnectView.h"
#include "Support/ScriptedPermissionsBackend.h"

#include <QCoreApplication>

namespace velmo::test {

// The connect step over the application model, a scripted desktop and fake microphones, with the
// live starts it asks for held until the test completes them.
class ConnectFixture : public AppModelFixture {
protected:
    struct Start {
        QString sessionID;
        bool captureAudio;
        std::optional<core::PracticeSetup> practice;
    };

    ConnectFixture() {
        permissionsBackend = [this] { return std::make_unique<ScriptedPermissionsBackend>(desktop); };
    }

    void makeModelAndSession() {
        session = storedSession(QStringLiteral("s1"), core::SessionStatus::ready,
                                QStringLiteral("Acme final round"));
        model = makeModel();
    }

    std::unique_ptr<app::ConnectView> makeView(bool show = true) {
        if (!model)
            makeModelAndSession();
        auto view = std::make_unique<app::ConnectView>(
            *model, session, *audio, *previewClock,
            [this](const QString& id, bool captureAudio, const std::optional<core::PracticeSetup>& practice,
                   std::function<void()> done) {
                starts.push_back({id, captureAudio, practice});
                startsDone.push_back(std::move(done));
            });
        view->resize(760, 760);
        if (show)
            view->show();
        return view;
    }

    // Completes the engine check the model started, with `status`; none leaves it running.
    void engineReports(std::optional<core::EngineAvailability> status) {
        time.advance(1);
        if (status)
            engines->engines.back()->checks.back().complete(*status);
    }

    // Runs the queued calls and zero timers already posted.
    static void drain() { QCoreApplication::processEvents(); }

    std::shared_ptr<ScriptedDesktop> desktop = std::make_shared<ScriptedDesktop>();
    FakeMicrophones microphones;
    // Where the page's microphone comes from, and the clock of its level feed.
    app::PreviewAudio* audio = &microphones;
    const core::Clock* previewClock = &time;
    core::Session session;
    std::unique_ptr<app::AppModel> model;
    std::vector<Start> starts;
    std::vector<std::function<void()>> startsDone;
};

} // namespace velmo::test
