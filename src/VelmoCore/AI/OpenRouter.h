#pragma once

#include "Models/ModelServerConfiguration.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmo::core {

// The OpenRouter API as the system reaches it with a direct key: its address, the models offered
// for answers and transcription, the speech model and voices, and the engine configuration for a
// key. No key is built in; the caller passes the one it was given.
class OpenRouter {
public:
    struct ModelPreset {
        QString id;
        // Short name shown to the user.
        QString title;
        // One sentence on the choice.
        QString detail;
        // Absent: requests to the model carry no reasoning member.
        std::optional<QString> reasoningEffort;

        bool operator==(const ModelPreset&) const = default;
    };

    static inline const QString baseURL = QStringLiteral("https://openrouter.ai/api/v1");
    static inline const QString defaultAnswerModel = QStringLiteral("google/gemini-3.5-flash-lite");
    static inline const QStringList fallbackAnswerModels{QStringLiteral("google/gemini-3.6-flash"),
                                                         QStringLiteral("anthropic/claude-haiku-5.5")};
    static inline const QString defaultTranscriptionModel = QStringLiteral("google/gemini-3.5-transcribe");
    static inline const QString voiceModel = QStringLiteral("elevenlabs/eleven-flash-v2.5");
    static inline const QString defaultVoice = QStringLiteral("george");

    static const std::vector<ModelPreset>& answerModels();
    static const std::vector<ModelPreset>& transcriptionModels();
    static const QStringList& voices();

    // The engine configuration for `model` (trimmed; the default when blank) with `apiKey` as given.
    // Its reasoning effort is the preset's, or "none" for a model that is no answer preset.
    static ModelServerConfiguration configuration(const QString& model, const QString& apiKey,
                                                  const QStringList& fallbackModels);

    // The preset's title, else the last non-empty piece between "/", else the identifier itself.
    static QString title(const QString& modelID);

    OpenRouter() = delete;
};

} // namespace velmo::core
