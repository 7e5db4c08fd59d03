/*
 * Turns the current settings, the direct key and the sign-in into engines, refiners and
 * synthesizers, and publishes whether the chosen engine is usable. A changed setting or user
 * restarts a short timer; when it fires, refreshEngineStatus goes through whenSignedIn, builds an
 * engine and asks for its availability. The make methods read the settings afresh on each call
 * and, for the cloud choice, prefer the direct key to the account's token. Late results are held
 * back by the check number or by a weak pointer to self_.
 */
#include "Model/EngineSelector.h"

#include <AI/CloudAI.h>
#include <AI/OpenRouter.h>
#include <Speech/OpenRouterTranscriber.h>
#include <Voice/OpenRouterSpeech.h>

namespace velmo::app {

EngineSelector::EngineSelector(Services services, QObject* parent)
    : QObject(parent), settings_(services.settings), config_(services.config), account_(services.account),
      engines_(std::move(services.engines)), speechPlayer_(std::move(services.speechPlayer)),
      systemVoice_(std::move(services.systemVoice)), scheduler_(services.scheduler),
      self_(std::make_shared<EngineSelector*>(this)) {
    // Dropping an empty key here lets the other methods test only whether directKey_ is set.
    if (services.directKey && !services.directKey->isEmpty())
        directKey_ = std::move(services.directKey);
    scheduleEngineCheck();
    connect(&settings_, &core::AppSettings::engineChanged, this, &EngineSelector::scheduleEngineCheck);
    for (auto signal : {&core::AppSettings::serverBaseURLChanged, &core::AppSettings::serverModelChanged,
                        &core::AppSettings::openRouterModelChanged})
        connect(&settings_, signal, this, &EngineSelector::scheduleEngineCheck);
    if (account_) {
        checkedUserID_ = account_->auth() ? std::optional(account_->auth()->userID) : std::nullopt;
        // A token renewed for the same user leaves the ID equal and starts no check; signing in,
        // signing out or switching users does.
        connect(account_, &AccountModel::authChanged, this, [this] {
            auto userID = account_->auth() ? std::optional(account_->auth()->userID) : std::nullopt;
            if (userID == checkedUserID_)
                return;
            checkedUserID_ = std::move(userID);
            scheduleEngineCheck();
        });
    }
}

EngineSelector::~EngineSelector() {
    // Expires the weak pointers before the other members go, so a late token report or synthesizer
    // request finds no selector.
    self_.reset();
}

void EngineSelector::scheduleEngineCheck() {
    // Replacing the timer restarts the wait: with a delay of 0.4, changes at 0 and 0.3 lead to one
    // check at about 0.7.
    engineCheckTimer_ = scheduler_.singleShot(checkDelay, [this] { refreshEngineStatus(); });
}

void EngineSelector::setEngineStatus(core::EngineAvailability status) {
    // An empty optional equals no status, so the first result is always published; later ones only
    // when they differ.
    if (engineStatus_ == status)
        return;
    engineStatus_ = std::move(status);
    emit engineStatusChanged();
}

std::optional<QString> EngineSelector::accessToken() const {
    if (account_ && account_->auth())
        return account_->auth()->accessToken;
    return std::nullopt;
}

std::shared_ptr<core::AnswerEngine> EngineSelector::makeEngine() const {
    switch (settings_.engine()) {
    case core::EngineChoice::onDevice:
        return engines_->onDevice();
    case core::EngineChoice::server:
        return engines_->openAICompatible(settings_.serverConfiguration(QString()));
    case core::EngineChoice::cloud:
        break;
    }
    if (directKey_) {
        return engines_->openAICompatible(core::OpenRouter::configuration(
            settings_.openRouterModel(), *directKey_, core::OpenRouter::fallbackAnswerModels));
    }
    // A missing token does not stop the engine from being built, so callers must ask whenSignedIn
    // first, as refreshEngineStatus does.
    return engines_->openAICompatible(
        core::CloudAI::configuration(config_.cloud, accessToken().value_or(QString()), true));
}

std::shared_ptr<core::TranscriptRefining> EngineSelector::makeRefiner() const {
    if (!settings_.refineTranscript() || settings_.engine() != core::EngineChoice::cloud)
        return nullptr;
    if (directKey_) {
        return std::make_shared<core::OpenRouterTranscriber>(*directKey_, settings_.transcriptionModel(),
                                                             core::OpenRouter::baseURL);
    }
    // Unlike makeEngine, this gives nothing at all when there is neither a direct key nor a token.
    if (const auto token = accessToken())
        return std::make_shared<core::OpenRouterTranscriber>(
            core::CloudAI::transcriber(config_.cloud, *token));
    return nullptr;
}

std::shared_ptr<core::SpeechSynthesizing> EngineSelector::makeSpeechSynthesizer() const {
    if (settings_.engine() != core::EngineChoice::cloud)
        return nullptr;
    if (directKey_) {
        return std::make_shared<core::OpenRouterSpeech>(*directKey_, core::OpenRouter::voiceModel,
                                                        settings_.voiceName(), core::OpenRouter::baseURL);
    }
    if (const auto token = accessToken())
        return std::make_shared<core::OpenRouterSpeech>(core::CloudAI::speech(config_.cloud, *token));
    return nullptr;
}

bool EngineSelector::needsSignIn() const {
    return settings_.engine() == core::EngineChoice::cloud && !directKey_ &&
           !(account_ && account_->isSignedIn());
}

void EngineSelector::whenSignedIn(std::function<void(bool signedIn)> then) {
    if (settings_.engine() != core::EngineChoice::cloud || directKey_) {
        then(true);
        return;
    }
    if (!account_) {
        then(false);
        return;
    }
    // The token only decides the answer here; makeEngine reads the account's token again by
    // itself.
    account_->freshToken(
        [weak = std::weak_ptr(self_), then = std::move(then)](const std::optional<QString>& token) {
            if (weak.lock())
                then(token.has_value());
        });
}

void EngineSelector::refreshEngineStatus() {
    // Taking a new number makes every earlier check stale, including one still waiting for its
    // token.
    const auto check = ++engineCheck_;
    engineAvailability_.cancel();
    whenSignedIn([this, check](bool signedIn) {
        if (check != engineCheck_)
            return;
        if (!signedIn) {
            setEngineStatus(core::EngineAvailability::unavailable(signInReason));
            return;
        }
        // Kept in a member because the engine must outlive this call to report its availability
        // later.
        checkedEngine_ = makeEngine();
        engineAvailability_ =
            checkedEngine_->availability([this, check](core::EngineAvailability availability) {
                if (check == engineCheck_)
                    setEngineStatus(std::move(availability));
            });
    });
}

const std::shared_ptr<InterviewerVoice>& EngineSelector::interviewerVoice() {
    if (!interviewerVoice_) {
        // The voice is built once and shared, so it gets a function instead of a synthesizer: each
        // request then follows the settings and sign-in of that moment, and gives null once the
        // selector is gone.
        interviewerVoice_ = std::make_shared<InterviewerVoice>(
            scheduler_,
            [weak = std::weak_ptr(self_)]() -> std::shared_ptr<core::SpeechSynthesizing> {
                if (auto self = weak.lock())
                    return (*self)->makeSpeechSynthesizer();
                return nullptr;
            },
            speechPlayer_, systemVoice_);
    }
    return interviewerVoice_;
}

} // namespace velmo::app
