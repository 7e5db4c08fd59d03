/*
 * Checks the settings that point the model client at the relay, without any network traffic: the
 * whole configuration is compared, so a change to one default shows up here.
 */
#include "AI/CloudAI.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using namespace Qt::StringLiterals;

TEST(CloudAITest, PointsTheEngineAtTheRelayWithTheTokenAndThePublishableKey) {
    const ServerEndpoints endpoints(u" https://project.example.co// "_s, u" pk-123 "_s);
    const ModelServerConfiguration expected{
        .baseURL = u"https://project.example.co/functions/v1/ai"_s,
        .model = u"talkzaffo"_s,
        .apiKey = u"token"_s,
        .acceptsImages = true,
        .contextTokenLimit = 32000,
        .displayName = u"TalkZaffo AI"_s,
        .reasoningEffort = u"minimal"_s,
        .minimumResponseTokens = 2000,
        .validationPath = u"account"_s,
        .requiresKey = true,
        .fallbackModels = {},
        .extraHeaders = QMap<QString, QString>{{u"apikey"_s, u"pk-123"_s}},
    };
    EXPECT_EQ(CloudAI::configuration(endpoints, u"token"_s, true), expected);
    // Image support follows the caller's flag and is not fixed by the relay.
    EXPECT_FALSE(CloudAI::configuration(endpoints, {}, false).acceptsImages);
}

// The header map keeps its entry for an empty key, so code reading it need not handle a missing
// one.
TEST(CloudAITest, AlwaysSendsTheApiKeyHeaderEvenWhenEmpty) {
    EXPECT_EQ(CloudAI::headers(ServerEndpoints(u""_s, u""_s)),
              (QMap<QString, QString>{{u"apikey"_s, u""_s}}));
}

} // namespace
} // namespace velmo::core
