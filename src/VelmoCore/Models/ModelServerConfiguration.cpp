/*
 * Tells whether a model server's address is local, and converts its configuration to and from
 * JSON. Encoding leaves absent optional members out, and decoding reads a missing key as absent,
 * so the two directions agree. Decoding runs every field through one JsonFields reader, which
 * reports the first problem at the end.
 */
#include "Models/ModelServerConfiguration.h"

#include "Models/JsonFields.h"
#include "Text/TextRules.h"

#include <QUrl>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace velmo::core {

bool ModelServerConfiguration::isLocal() const {
    // QUrl gives an IPv6 host without its brackets.
    const QUrl url(baseURL, QUrl::StrictMode);
    // Without a scheme, "localhost:8080" parses with "localhost" as the scheme and no host, so it
    // ends here.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString host = text::lowercased(url.host());
    return host == u"localhost"_s || host == u"127.0.0.1"_s || host == u"::1"_s || host.endsWith(u".local"_s);
}

nlohmann::json toJson(const ModelServerConfiguration& configuration) {
    nlohmann::json fallbackModels = nlohmann::json::array();
    for (const QString& model : configuration.fallbackModels) {
        fallbackModels.push_back(model.toStdString());
    }
    // modelSetting is not written, so a decoded configuration has that member's default.
    auto json = nlohmann::json::object({
        {"baseURL", configuration.baseURL.toStdString()},
        {"model", configuration.model.toStdString()},
        {"apiKey", configuration.apiKey.toStdString()},
        {"acceptsImages", configuration.acceptsImages},
        {"contextTokenLimit", configuration.contextTokenLimit},
        {"displayName", configuration.displayName.toStdString()},
        {"minimumResponseTokens", configuration.minimumResponseTokens},
        {"requiresKey", configuration.requiresKey},
        {"fallbackModels", std::move(fallbackModels)},
    });
    if (configuration.reasoningEffort) {
        json["reasoningEffort"] = configuration.reasoningEffort->toStdString();
    }
    if (configuration.validationPath) {
        json["validationPath"] = configuration.validationPath->toStdString();
    }
    if (configuration.extraHeaders) {
        // An empty map is still written, as {}, which keeps it distinct from an absent one when
        // read back.
        auto& headers = json["extraHeaders"] = nlohmann::json::object();
        for (const auto& [field, value] : configuration.extraHeaders->asKeyValueRange()) {
            headers[field.toStdString()] = value.toStdString();
        }
    }
    return json;
}

Expected<ModelServerConfiguration, JsonDecodeError>
modelServerConfigurationFromJson(const nlohmann::json& json) {
    JsonFields fields(json);
    // Braced initialisers run from first to last, so the first bad field in this order is the one
    // reported. The struct's defaults do not stand in for missing keys: without "acceptsImages",
    // for example, decoding fails.
    ModelServerConfiguration configuration{
        .baseURL = fields.string("baseURL"),
        .model = fields.string("model"),
        .apiKey = fields.string("apiKey"),
        .acceptsImages = fields.boolean("acceptsImages"),
        .contextTokenLimit = fields.integer("contextTokenLimit"),
        .displayName = fields.string("displayName"),
        .reasoningEffort = fields.optionalString("reasoningEffort"),
        .minimumResponseTokens = fields.integer("minimumResponseTokens"),
        .validationPath = fields.optionalString("validationPath"),
        .requiresKey = fields.boolean("requiresKey"),
        .fallbackModels = fields.stringList("fallbackModels"),
        .extraHeaders = fields.optionalStringMap("extraHeaders"),
    };
    return fields.result(std::move(configuration));
}

} // namespace velmo::core
