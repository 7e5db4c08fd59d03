/*
 * Checks when a model server counts as local and how its configuration survives the trip to JSON
 * and back. localServer() supplies a configuration without its optional fields; the tests vary it,
 * encode it with toJson() and compare what modelServerConfigurationFromJson() returns. Absent,
 * empty and reordered values must stay distinguishable throughout.
 */
#include "Models/ModelServerConfiguration.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmo::core;
using namespace Qt::StringLiterals;
using nlohmann::json;

namespace {

// What the preferences build: the optional fields absent.
ModelServerConfiguration localServer(QString baseURL = u"http://localhost:11434/v1"_s) {
    // reasoningEffort, validationPath and extraHeaders are not named here, which leaves these
    // optionals without a value.
    return ModelServerConfiguration{
        .baseURL = std::move(baseURL),
        .model = u"llama3.2"_s,
        .apiKey = QString(),
        .acceptsImages = false,
        .contextTokenLimit = 8192,
        .displayName = QString(),
        .minimumResponseTokens = 0,
        .requiresKey = false,
        .fallbackModels = {},
    };
}

TEST(ModelServerConfiguration, IsLocal) {
    struct Case {
        QString baseURL;
        bool local;
    };
    // The parsed host decides, whatever its letter case: localhost, the loopback addresses and
    // names ending in .local count. In localhost.example.com the name is just a prefix, and
    // mylocal lacks the dot, so both are remote. Text that yields no host is not local either.
    const Case cases[] = {
        {u"http://localhost:11434/v1"_s, true},
        {u"http://LocalHost:1234/v1"_s, true},
        {u"https://LOCALHOST"_s, true},
        {u"http://127.0.0.1:8080/v1/"_s, true},
        {u"http://[::1]:11434/v1"_s, true},
        {u"http://studio.local:1234/v1"_s, true},
        {u"http://Studio.LOCAL/v1"_s, true},
        {u"ftp://localhost"_s, true},               // the scheme plays no part
        {u"http://192.168.1.20:11434/v1"_s, false}, // private network, not this machine
        {u"http://10.0.0.1/v1"_s, false},
        {u"http://localhost.example.com/v1"_s, false},
        {u"http://mylocal/v1"_s, false},
        {u"https://openrouter.ai/api/v1"_s, false},
        {u"localhost:11434"_s, false}, // "localhost" is the scheme here, and there is no host
        {u"https:"_s, false},
        {u" http://localhost:11434/v1"_s, false}, // not trimmed before parsing
        {QString(), false},
        {u"not a url"_s, false},
        {u"http://[::1"_s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localServer(c.baseURL).isLocal(), c.local) << c.baseURL.toStdString();
    }
}

TEST(ModelServerConfiguration, AbsentOptionalsLeaveNineKeysAndNoNull) {
    const ModelServerConfiguration configuration = localServer();
    const json encoded = toJson(configuration);
    // The full record has twelve keys; the three absent optionals are left out rather than written
    // as null, which leaves nine.
    EXPECT_EQ(encoded.size(), 9u);
    for (const char* key : {"reasoningEffort", "validationPath", "extraHeaders"}) {
        EXPECT_FALSE(encoded.contains(key)) << key;
    }
    // An empty list is still written, because fallbackModels is a required key when decoding.
    EXPECT_EQ(encoded.at("fallbackModels"), json::array());
    EXPECT_TRUE(encoded.at("contextTokenLimit").is_number_integer());

    const auto decoded = modelServerConfigurationFromJson(encoded);
    ASSERT_TRUE(decoded.hasValue());
    EXPECT_EQ(*decoded, configuration);
}

// An optional that holds an empty map is set, so it is written as {} and must come back as an
// empty map, not as an absent one. The same distinction holds for an empty text in
// reasoningEffort.
TEST(ModelServerConfiguration, AbsentAndEmptyExtraHeadersDiffer) {
    const ModelServerConfiguration absent = localServer();
    ModelServerConfiguration empty = absent;
    empty.extraHeaders = QMap<QString, QString>();
    EXPECT_NE(absent, empty);

    const json encoded = toJson(empty);
    EXPECT_EQ(encoded.at("extraHeaders"), json::object());
    const auto decoded = modelServerConfigurationFromJson(encoded);
    ASSERT_TRUE(decoded.hasValue());
    EXPECT_EQ(*decoded, empty);

    ModelServerConfiguration emptyText = absent;
    emptyText.reasoningEffort = QString();
    EXPECT_NE(absent, emptyText);
}

// The order of the fallback models is part of the value: the same three names in another order
// make an unequal configuration, and neither encoding nor decoding may sort them.
TEST(ModelServerConfiguration, FallbackModelsKeepTheirOrder) {
    ModelServerConfiguration first = localServer();
    first.fallbackModels = {u"b"_s, u"a"_s, u"c"_s};
    ModelServerConfiguration second = first;
    second.fallbackModels = {u"a"_s, u"b"_s, u"c"_s};
    EXPECT_NE(first, second);

    EXPECT_EQ(toJson(first).at("fallbackModels"), json::array({"b", "a", "c"}));
    const auto decoded = modelServerConfigurationFromJson(toJson(first));
    ASSERT_TRUE(decoded.hasValue());
    EXPECT_EQ(decoded->fallbackModels, first.fallbackModels);
}

} // namespace
