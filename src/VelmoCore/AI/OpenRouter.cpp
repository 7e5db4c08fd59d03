/*
 * Keeps the fixed tables of models and voices and turns a model identifier and a key into the
 * settings an OpenAICompatibleEngine runs on. Each table is built on the first call and handed out
 * by reference, so it can be kept without copying. configuration searches answerModels for the
 * reasoning effort and asks title, which searches both model tables, for the display name.
 */
#include "AI/OpenRouter.h"

#include "Text/TextRules.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

constexpr int contextTokens = 32000;
// A floor, not a limit: makeRequest sends the larger of this and the request's own figure, so an
// answer planned at 700 tokens goes out with 2000.
constexpr int minimumResponseTokens = 2000;

} // namespace

const std::vector<OpenRouter::ModelPreset>& OpenRouter::answerModels() {
    static const std::vector<ModelPreset> presets{
        {u"google/gemini-3.5-flash-lite"_s, u"Gemini 3.5 Flash-Lite"_s,
         u"Recommended. First words in about a second, a whole answer in about 1.4 seconds."_s, u"minimal"_s},
        {u"google/gemini-3.6-flash"_s, u"Gemini 3.6 Flash"_s,
         u"Best at telling questions from chatter. A whole answer in about 2.3 seconds."_s, u"minimal"_s},
        {u"anthropic/claude-haiku-5.5"_s, u"Claude Haiku 5.5"_s,
         u"Fuller answers, about two seconds each. Tends to answer small talk too."_s, u"none"_s},
        {u"anthropic/claude-sonnet-5.5"_s, u"Claude Sonnet 5.5"_s,
         u"Strong answers. One to two seconds before the first words."_s, std::nullopt},
        {u"anthropic/claude-opus-5.5"_s, u"Claude Opus 5.5"_s,
         u"More thorough. Two to four seconds before the first words."_s, std::nullopt},
        {u"anthropic/claude-fable-5.2"_s, u"Claude Fable 5.2"_s,
         u"Most capable. About four seconds before the first words."_s, std::nullopt},
    };
    return presets;
}

const std::vector<OpenRouter::ModelPreset>& OpenRouter::transcriptionModels() {
    static const std::vector<ModelPreset> presets{
        {u"google/gemini-3.5-transcribe"_s, u"Gemini 3.5 Transcribe"_s,
         u"Recommended. Most accurate with Indian English and Hindi mixed in, which it writes in Latin "
         u"letters. Corrections take about four seconds."_s,
         u"none"_s},
        {u"elevenlabs/scribe-v2"_s, u"ElevenLabs Scribe v2"_s,
         u"Quicker (about two seconds) and accurate in English, but often misses Hindi words."_s, u"none"_s},
        {u"google/chirp-3"_s, u"Google Chirp 3"_s, u"Good with Indian English. About four seconds."_s,
         u"none"_s},
        {u"openai/whisper-large-v3-turbo"_s, u"Whisper Large v3 Turbo"_s, u"Cheapest."_s, u"none"_s},
    };
    return presets;
}

const QStringList& OpenRouter::voices() {
    static const QStringList names{
        u"george"_s, u"sarah"_s,   u"adam"_s,  u"alice"_s,   u"bella"_s, u"bill"_s,  u"brian"_s,
        u"callum"_s, u"charlie"_s, u"chris"_s, u"daniel"_s,  u"eric"_s,  u"harry"_s, u"jessica"_s,
        u"laura"_s,  u"liam"_s,    u"lily"_s,  u"matilda"_s, u"river"_s, u"roger"_s, u"will"_s};
    return names;
}

ModelServerConfiguration OpenRouter::configuration(const QString& model, const QString& apiKey,
                                                   const QStringList& fallbackModels) {
    QString chosen = text::trimmed(model);
    if (chosen.isEmpty()) {
        chosen = defaultAnswerModel;
    }
    // "none" and an absent effort are different requests: the first sends a reasoning member, the
    // second leaves it out. A matching preset therefore overwrites the value even when its own
    // effort is absent.
    std::optional<QString> effort = u"none"_s;
    for (const ModelPreset& preset : answerModels()) {
        if (preset.id == chosen) {
            effort = preset.reasoningEffort;
            break;
        }
    }
    QStringList fallbacks = fallbackModels;
    // removeAll takes out each copy of the chosen model, so it is not offered as its own fallback.
    // Other repeated entries stay.
    fallbacks.removeAll(chosen);
    // The key is passed on untrimmed because the engine trims it on use. With requiresKey a blank
    // key fails availability before any request, and with validationPath the engine checks the key
    // there instead of fetching the model list.
    return {
        .baseURL = baseURL,
        .model = chosen,
        .apiKey = apiKey,
        .acceptsImages = true,
        .contextTokenLimit = contextTokens,
        .displayName = title(chosen),
        .reasoningEffort = effort,
        .minimumResponseTokens = minimumResponseTokens,
        .validationPath = u"key"_s,
        .requiresKey = true,
        .fallbackModels = fallbacks,
        .extraHeaders = std::nullopt,
    };
}

QString OpenRouter::title(const QString& modelID) {
    for (const auto* presets : {&answerModels(), &transcriptionModels()}) {
        for (const ModelPreset& preset : *presets) {
            if (preset.id == modelID) {
                return preset.title;
            }
        }
    }
    // Skipping empty parts makes "maker/some-model/" give "some-model". An identifier of slashes
    // alone leaves no pieces and is returned unchanged, as is an empty one.
    const QStringList pieces = modelID.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? modelID : pieces.last();
}

} // namespace velmo::core
