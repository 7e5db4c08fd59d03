#pragma once

#include "Model/AccountModel.h"
#include "Model/EngineFactory.h"
#include "Services/InterviewerVoice.h"
#include "Services/SpeechPlayer.h"
#include "Services/SystemVoice.h"

#include <AI/AnswerEngine.h>
#include <AI/EngineAvailability.h>
#include <QObject>
#include <QString>
#include <Runtime/Scheduler.h>
#include <Runtime/Timer.h>
#include <Settings/AppConfig.h>
#include <Settings/AppSettings.h>
#include <Speech/TranscriptRefining.h>
#include <Voice/SpeechSynthesizing.h>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::app {

// Which answer engine, transcript refiner and voice the preferences and the sign-in of this
// moment give, and whether the chosen engine can be used, checked again after every change of
// either. Main thread only.
class EngineSelector final : public QObject {
    Q_OBJECT

public:
    // Quiet after the last engine or sign-in change before the engine is checked again.
    static constexpr double checkDelay = 0.4;
    static inline const QString signInReason = QStringLiteral("Sign in to use TalkZaffo AI.");

    struct Services {
        core::AppSettings& settings;
        const core::AppConfig& config;
        // Absent when the build names no cloud service.
        AccountModel* account = nullptr;
        // A direct cloud key; an empty text counts as none.
        std::optional<QString> directKey;
        std::shared_ptr<EngineFactory> engines;
        // What the practice interviewer's voice plays through.
        std::shared_ptr<SpeechPlayer> speechPlayer;
        std::shared_ptr<SystemVoice> systemVoice;
        core::Scheduler& scheduler;
    };

    explicit EngineSelector(Services services, QObject* parent = nullptr);
    ~EngineSelector() override;

    const std::optional<QString>& directKey() const { return directKey_; }
    const std::shared_ptr<EngineFactory>& factory() const { return engines_; }
    const std::optional<core::EngineAvailability>& engineStatus() const { return engineStatus_; }

    // A new engine, refiner or synthesizer for the preferences and sign-in of this moment.
    std::shared_ptr<core::AnswerEngine> makeEngine() const;
    std::shared_ptr<core::TranscriptRefining> makeRefiner() const;
    std::shared_ptr<core::SpeechSynthesizing> makeSpeechSynthesizer() const;
    // The cloud engine is chosen and nothing lets it be used: only the sign-in screen is shown.
    bool needsSignIn() const;
    // Checks the chosen engine and publishes the result, unless a newer check started meanwhile.
    void refreshEngineStatus();
    // Runs `then` with whether the chosen engine may be asked now: at once, or for the cloud once
    // a fresh sign-in token is there; never after the selector is gone.
    void whenSignedIn(std::function<void(bool signedIn)> then);
    // Created on first use.
    const std::shared_ptr<InterviewerVoice>& interviewerVoice();

signals:
    void engineStatusChanged();

private:
    void scheduleEngineCheck();
    void setEngineStatus(core::EngineAvailability status);
    std::optional<QString> accessToken() const;

    core::AppSettings& settings_;
    const core::AppConfig& config_;
    AccountModel* account_;
    std::optional<QString> directKey_;
    std::shared_ptr<EngineFactory> engines_;
    std::shared_ptr<SpeechPlayer> speechPlayer_;
    std::shared_ptr<SystemVoice> systemVoice_;
    core::Scheduler& scheduler_;
    std::shared_ptr<InterviewerVoice> interviewerVoice_;
    std::optional<core::EngineAvailability> engineStatus_;
    core::Timer engineCheckTimer_;
    std::shared_ptr<core::AnswerEngine> checkedEngine_;
    core::Timer engineAvailability_;
    // Numbers the engine checks; only the newest may publish.
    quint64 engineCheck_ = 0;
    std::optional<QString> checkedUserID_;
    // Lets reports that come later find out that the selector is gone.
    std::shared_ptr<EngineSelector*> self_;
};

} // namespace velmo::app
