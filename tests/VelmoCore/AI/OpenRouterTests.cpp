/*
 * Pins how a model id, an API key and a list of fallback models become one
 * ModelServerConfiguration, and what the built-in catalogues offer. The ids flow through the same
 * lookups in each test: a known preset supplies the title and the reasoning effort, and the title
 * of an unknown id is cut from the id itself. The expected values are literals, so a change to a
 * preset has to be made here too.
 */
#include "AI/OpenRouter.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using namespace Qt::StringLiterals;

TEST(OpenRouterTest, BuildsTheConfigurationOfAPresetForADirectKey) {
    // The line break and spaces around the model id are trimmed, while the key keeps its spaces
    // exactly as given. The chosen model is also taken out of its own fallbacks, which leaves only
    // google/gemini-3.6-flash below.
    const auto configuration = OpenRouter::configuration(u"  anthropic/claude-haiku-5.5\n"_s, u" sk-or-v1 "_s,
                                                         OpenRouter::fallbackAnswerModels);
    const ModelServerConfiguration expected{
        .baseURL = u"https://openrouter.ai/api/v1"_s,
        .model = u"anthropic/claude-haiku-5.5"_s,
        .apiKey = u" sk-or-v1 "_s,
        .acceptsImages = true,
        .contextTokenLimit = 32000,
        .displayName = u"Claude Haiku 5.5"_s,
        .reasoningEffort = u"none"_s,
        .minimumResponseTokens = 2000,
        .validationPath = u"key"_s,
        .requiresKey = true,
        .fallbackModels = {u"google/gemini-3.6-flash"_s},
        .extraHeaders = std::nullopt,
    };
    EXPECT_EQ(configuration, expected);
}

TEST(OpenRouterTest, TakesTheEffortFromThePresetAndNoneForOtherModels) {
    struct Case {
        QString model;
        QString expectedModel;
        std::optional<QString> effort;
        QString title;
        qsizetype fallbacks;
    };
    // A blank id selects google/gemini-3.5-flash-lite. An absent effort is a preset's own value
    // and differs from "none", as the Opus row shows. The last model is itself a fallback, so its
    // list shrinks from 2 to 1.
    const std::vector<Case> cases{
        {u" \n"_s, u"google/gemini-3.5-flash-lite"_s, u"minimal"_s, u"Gemini 3.5 Flash-Lite"_s, 2},
        {u"anthropic/claude-opus-5.5"_s, u"anthropic/claude-opus-5.5"_s, std::nullopt, u"Claude Opus 5.5"_s,
         2},
        {u"openai/whisper-large-v3-turbo"_s, u"openai/whisper-large-v3-turbo"_s, u"none"_s,
         u"Whisper Large v3 Turbo"_s, 2},
        {u"google/gemini-3.6-flash"_s, u"google/gemini-3.6-flash"_s, u"minimal"_s, u"Gemini 3.6 Flash"_s, 1},
    };
    for (const auto& item : cases) {
        const auto configuration =
            OpenRouter::configuration(item.model, {}, OpenRouter::fallbackAnswerModels);
        EXPECT_EQ(configuration.model, item.expectedModel);
        EXPECT_EQ(configuration.reasoningEffort, item.effort) << item.expectedModel.toStdString();
        EXPECT_EQ(configuration.displayName, item.title);
        EXPECT_EQ(configuration.fallbackModels.size(), item.fallbacks);
    }
}

TEST(OpenRouterTest, TitlesComeFromPresetsElseFromTheLastPiece) {
    // Empty pieces are skipped, so "vendor/model//" gives "model". An id with no piece left, such
    // as "/", is returned whole.
    const std::vector<std::pair<QString, QString>> titles{
        {u"google/chirp-3"_s, u"Google Chirp 3"_s},
        {u"anthropic/claude-fable-5.2"_s, u"Claude Fable 5.2"_s},
        {u"elevenlabs/eleven-flash-v2.5"_s, u"eleven-flash-v2.5"_s},
        {u"vendor/model//"_s, u"model"_s},
        {u"plain"_s, u"plain"_s},
        {u"/"_s, u"/"_s},
        {u""_s, u""_s},
    };
    for (const auto& [id, title] : titles) {
        EXPECT_EQ(OpenRouter::title(id), title);
    }
}

TEST(OpenRouterTest, OffersTheCataloguesInTheirOrder) {
    // The size is asserted rather than expected because a shorter list would make the index 3
    // below run out of range.
    ASSERT_EQ(OpenRouter::answerModels().size(), 6u);
    EXPECT_EQ(OpenRouter::answerModels().front().id, OpenRouter::defaultAnswerModel);
    EXPECT_EQ(OpenRouter::answerModels()[3],
              (OpenRouter::ModelPreset{u"anthropic/claude-sonnet-5.5"_s, u"Claude Sonnet 5.5"_s,
                                       u"Strong answers. One to two seconds before the first words."_s,
                                       std::nullopt}));
    ASSERT_EQ(OpenRouter::transcriptionModels().size(), 4u);
    EXPECT_EQ(OpenRouter::transcriptionModels().front().id, OpenRouter::defaultTranscriptionModel);
    for (const auto& preset : OpenRouter::transcriptionModels()) {
        EXPECT_EQ(preset.reasoningEffort, u"none"_s);
    }
    ASSERT_EQ(OpenRouter::voices().size(), 21);
    EXPECT_EQ(OpenRouter::voices().front(), OpenRouter::defaultVoice);
    EXPECT_EQ(OpenRouter::voices().back(), u"will"_s);
}

} // namespace
} // namespace velmo::core
