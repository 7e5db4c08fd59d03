#pragma once

#include "Models/JsonDecodeError.h"
#include "Runtime/Expected.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace velmo::core {

// One server that speaks the OpenAI-compatible chat-completions protocol, and the request options in
// which local servers, routers and the cloud relay differ. Values are stored as given.
struct ModelServerConfiguration {
    // Request paths are appended to it.
    QString baseURL;
    // Also the engine's name when displayName is empty.
    QString model;
    // Where the user sets the model, named when none is set.
    QString modelSetting = QStringLiteral("SERVER_MODEL");
    // Blank after trimming means no credential is sent.
    QString apiKey;
    bool acceptsImages = false;
    int contextTokenLimit = 0;
    QString displayName;
    // Absent: requests carry no reasoning member.
    std::optional<QString> reasoningEffort = std::nullopt;
    // Lower bound of a request's max_tokens; 0 is none.
    int minimumResponseTokens = 0;
    // Path below baseURL that proves the key; absent: the availability check lists the models.
    std::optional<QString> validationPath = std::nullopt;
    bool requiresKey = false;
    // In order of preference, for a routing server when `model` fails.
    QStringList fallbackModels;
    // Set on every request after the authorisation header.
    std::optional<QMap<QString, QString>> extraHeaders = std::nullopt;

    // Whether the address names this machine or a ".local" host. No name lookup is made.
    bool isLocal() const;

    bool operator==(const ModelServerConfiguration&) const = default;
};

nlohmann::json toJson(const ModelServerConfiguration& configuration);
Expected<ModelServerConfiguration, JsonDecodeError>
modelServerConfigurationFromJson(const nlohmann::json& json);

} // namespace velmo::core
