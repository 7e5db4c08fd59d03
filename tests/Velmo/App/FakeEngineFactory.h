/*
 * Gives the app model engines whose availability stays open until the test reports it. The factory
 * keeps a shared reference to each engine it hands out, so a test can still complete a check after
 * the model has moved on to another engine. Answers go straight to a scripted engine and are not
 * held.
 */
#pragma once

#include "Model/EngineFactory.h"
#include "support/PendingReport.h"
#include "support/ScriptedAnswerEngine.h"

#include <AI/AnswerStream.h>
#include <memory>
#include <vector>

namespace velmo::test {

// An engine whose availability reports wait for the test, and whose answers a scripted engine gives.
class HeldEngine final : public core::AnswerEngine {
public:
    HeldEngine(core::Scheduler& mainThread, QString name) : scripted(mainThread, {.name = std::move(name)}) {}

    QString name() const override { return scripted.name(); }
    int contextTokenLimit() const override { return scripted.contextTokenLimit(); }
    bool acceptsImages() const override { return false; }
    core::Timer availability(std::function<void(core::EngineAvailability)> done) override {
        // One entry per call, in call order, so checks.at(0) is the first check this engine was
        // asked for.
        checks.emplace_back(std::move(done));
        return checks.back().handle();
    }
    core::AnswerStream streamAnswer(const core::AnswerRequest& request,
                                    core::AnswerStream::Handlers handlers) override {
        return scripted.streamAnswer(request, std::move(handlers));
    }

    ScriptedAnswerEngine scripted;
    std::vector<PendingReport<core::EngineAvailability>> checks;
};

// Records what the model asked to build and hands out held engines, named after what they are.
class FakeEngineFactory final : public app::EngineFactory {
public:
    explicit FakeEngineFactory(core::Scheduler& mainThread) : mainThread_(mainThread) {}

    std::shared_ptr<core::AnswerEngine> onDevice() override { return make(QStringLiteral("on-device")); }
    std::shared_ptr<core::AnswerEngine>
    openAICompatible(core::ModelServerConfiguration configuration) override {
        // Recorded only on this path; an on-device request leaves the list untouched, which tests
        // use to tell the two apart.
        configurations.push_back(configuration);
        // The base address becomes the engine's name, so a test can see which server an engine was
        // built for.
        return make(configuration.baseURL);
    }

    std::vector<std::shared_ptr<HeldEngine>> engines;
    std::vector<core::ModelServerConfiguration> configurations;

private:
    std::shared_ptr<core::AnswerEngine> make(const QString& name) {
        engines.push_back(std::make_shared<HeldEngine>(mainThread_, name));
        return engines.back();
    }

    core::Scheduler& mainThread_;
};

} // namespace velmo::test
