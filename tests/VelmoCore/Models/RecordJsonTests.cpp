/*
 * Runs one set of JSON tests over five record types. A RecordForm specialisation gives the tests a
 * filled sample, a decoder under a common name and the lists of keys, so the test bodies need no
 * knowledge of the record. The tests encode the sample with toJson(), change the JSON, decode it
 * and compare the record or the error. The key lists and the sample must agree with each other and
 * with the encoder, or the tests fail or skip a key.
 */
#include "Models/AIMessage.h"
#include "Models/ModelServerConfiguration.h"
#include "Models/SavedBackground.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

using namespace velmo::core;
using namespace Qt::StringLiterals;
using nlohmann::json;

namespace {

// For each record: a sample with every optional field present, its decoder, and its keys.
template <typename Record> struct RecordForm;

// The texts hold accents, an emoji, a line break and quotation marks, which need UTF-8 or escaping
// in JSON. The times have fractions, so a loss of precision on the way through text would show as
// an unequal record.
template <> struct RecordForm<Session> {
    static Session sample() {
        return Session{
            .id = u"6F1C2D9E-0B7A-4E35-9A52-3C1D8E7F6A10"_s,
            .title = u"Résumé review 👍"_s,
            .kind = SessionKind::presentation,
            .company = u"Acme"_s,
            .role = u"Engineer"_s,
            .background = u"Line one\nLine \"two\""_s,
            .briefing = u"Agenda"_s,
            .extraInstructions = u"Be brief"_s,
            .languageIdentifier = u"de-DE"_s,
            .answerLength = AnswerLength::detailed,
            .answerFormat = AnswerFormat::scriptAndBullets,
            .answerTone = AnswerTone::casual,
            .useSTAR = true,
            .saveTranscript = false,
            .status = SessionStatus::ended,
            .createdAt = 1717171717.123456,
            .startedAt = 1717171800.5,
            .endedAt = 1717175400.0625,
        };
    }
    // The decoders are free functions with different names; this wrapper lets the typed tests call
    // them all as Form::decode().
    static auto decode(const json& value) { return sessionFromJson(value); }
    // Lists the optional keys as well, since the sample sets them and the encoder is expected to
    // write them.
    static std::vector<std::string> keys() {
        return {"id",
                "title",
                "kind",
                "company",
                "role",
                "background",
                "briefing",
                "extraInstructions",
                "languageIdentifier",
                "answerLength",
                "answerFormat",
                "answerTone",
                "useSTAR",
                "saveTranscript",
                "status",
                "createdAt",
                "startedAt",
                "endedAt"};
    }
    // Must be a subset of keys(). A key listed here is exempt from the test for required keys and
    // may instead be missing or null.
    static std::set<std::string> optionalKeys() { return {"startedAt", "endedAt"}; }
    // These keys must hold texts that start with a lower-case letter, because
    // EnumerationTextsMustNameACase spoils them by capitalising that letter.
    static std::set<std::string> enumKeys() {
        return {"kind", "answerLength", "answerFormat", "answerTone", "status"};
    }
};

// Both times are required here, unlike in a Session, where startedAt and endedAt are optional.
template <> struct RecordForm<TranscriptSegment> {
    static TranscriptSegment sample() {
        return TranscriptSegment{
            .id = u"seg-1"_s,
            .sessionID = u"session-1"_s,
            .speaker = Speaker::them,
            .text = u"What brought you here?"_s,
            .startedAt = 1717171801.25,
            .endedAt = 1717171803.75,
        };
    }
    static auto decode(const json& value) { return transcriptSegmentFromJson(value); }
    static std::vector<std::string> keys() {
        return {"id", "sessionID", "speaker", "text", "startedAt", "endedAt"};
    }
    // With an empty set the test of optional keys runs its loop zero times and passes for this
    // record.
    static std::set<std::string> optionalKeys() { return {}; }
    static std::set<std::string> enumKeys() { return {"speaker"}; }
};

// The sample has failed status and an errorText, so the one optional key is present in its JSON.
// createdAt is a whole number held as a double and must still decode to an equal value.
template <> struct RecordForm<AIMessage> {
    static AIMessage sample() {
        return AIMessage{
            .id = u"msg-1"_s,
            .sessionID = u"session-1"_s,
            .kind = AIMessageKind::followUp,
            .question = u"What brought you here?"_s,
            .content = u"- **Curiosity**"_s,
            .status = AIMessageStatus::failed,
            .engineName = u"llama3"_s,
            .errorText = u"The server stopped answering."_s,
            .createdAt = 1717171804,
        };
    }
    static auto decode(const json& value) { return aiMessageFromJson(value); }
    static std::vector<std::string> keys() {
        return {"id",     "sessionID",  "kind",      "question", "content",
                "status", "engineName", "errorText", "createdAt"};
    }
    static std::set<std::string> optionalKeys() { return {"errorText"}; }
    static std::set<std::string> enumKeys() { return {"kind", "status"}; }
};

// Has neither optional nor enumeration keys, so both tests that loop over those sets have nothing
// to check for this record.
template <> struct RecordForm<SavedBackground> {
    static SavedBackground sample() {
        return SavedBackground{
            .id = u"bg-1"_s,
            .name = u"My CV"_s,
            .text = u"Ten years of C++."_s,
            .updatedAt = 1717000000.75,
        };
    }
    static auto decode(const json& value) { return savedBackgroundFromJson(value); }
    static std::vector<std::string> keys() { return {"id", "name", "text", "updatedAt"}; }
    static std::set<std::string> optionalKeys() { return {}; }
    static std::set<std::string> enumKeys() { return {}; }
};

// Sets the three optionals that localServer() in the configuration tests leaves out, which brings
// the JSON to its full twelve keys.
template <> struct RecordForm<ModelServerConfiguration> {
    static ModelServerConfiguration sample() {
        return ModelServerConfiguration{
            .baseURL = u"https://relay.example.com/functions/v1/ai"_s,
            .model = u"vendor/model-a"_s,
            .apiKey = u"token"_s,
            .acceptsImages = true,
            .contextTokenLimit = 128000,
            .displayName = u"Relay"_s,
            .reasoningEffort = u"minimal"_s,
            .minimumResponseTokens = 1024,
            .validationPath = u"key"_s,
            .requiresKey = true,
            .fallbackModels = {u"vendor/model-b"_s, u"vendor/model-c"_s},
            .extraHeaders =
                QMap<QString, QString>{{u"X-Client"_s, u"talkzaffo"_s}, {u"X-Title"_s, u"TalkZaffo"_s}},
        };
    }
    static auto decode(const json& value) { return modelServerConfigurationFromJson(value); }
    static std::vector<std::string> keys() {
        return {"baseURL",           "model",       "apiKey",          "acceptsImages",
                "contextTokenLimit", "displayName", "reasoningEffort", "minimumResponseTokens",
                "validationPath",    "requiresKey", "fallbackModels",  "extraHeaders"};
    }
    static std::set<std::string> optionalKeys() {
        return {"reasoningEffort", "validationPath", "extraHeaders"};
    }
    static std::set<std::string> enumKeys() { return {}; }
};

// A value of another JSON type than `value` has.
json ofAnotherType(const json& value) {
    // A string becomes a number; numbers, booleans, arrays and objects become the string "7". That
    // text looks numeric on purpose: a decoder that converted it to a number would be caught.
    return value.is_string() ? json(7) : json("7");
}

// The fixture carries nothing but the form. Test bodies reach it through TestFixture, and typename
// is needed there because the type depends on the record.
template <typename Record> class RecordJsonTest : public testing::Test {
protected:
    using Form = RecordForm<Record>;
};

using Records =
    testing::Types<Session, TranscriptSegment, AIMessage, SavedBackground, ModelServerConfiguration>;
// A new record joins these tests by a RecordForm specialisation and an entry in Records.
TYPED_TEST_SUITE(RecordJsonTest, Records);

TYPED_TEST(RecordJsonTest, RoundTripsThroughText) {
    using Form = typename TestFixture::Form;
    const auto record = Form::sample();
    // Going through dump() and parse() puts escaping and the printing of numbers to the test too,
    // which decoding the json value directly would not.
    const auto decoded = Form::decode(json::parse(toJson(record).dump()));
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, record);
}

TYPED_TEST(RecordJsonTest, KeysAreExactlyTheFieldNames) {
    using Form = typename TestFixture::Form;
    const json encoded = toJson(Form::sample());
    // Collected into a set, so the order of the keys plays no part, while a missing or an
    // additional key makes the sets unequal.
    std::set<std::string> keys;
    for (const auto& [key, value] : encoded.items()) {
        keys.insert(key);
        // An absent optional is left out, so a null in the output would be wrong for any field.
        EXPECT_FALSE(value.is_null()) << key;
    }
    const auto expected = Form::keys();
    EXPECT_EQ(keys, std::set<std::string>(expected.begin(), expected.end()));
}

TYPED_TEST(RecordJsonTest, EveryRequiredKeyMustBePresent) {
    using Form = typename TestFixture::Form;
    for (const std::string& key : Form::keys()) {
        if (Form::optionalKeys().contains(key)) {
            continue;
        }
        // A fresh object for each key keeps one erased key at a time, so the reported key must be
        // the one just removed.
        json object = toJson(Form::sample());
        object.erase(key);
        const auto decoded = Form::decode(object);
        ASSERT_FALSE(decoded.hasValue()) << key;
        EXPECT_EQ(decoded.error(), (JsonDecodeError{QString::fromStdString(key), u"is missing"_s}));
    }
}

TYPED_TEST(RecordJsonTest, OptionalKeysMayBeMissingOrNull) {
    using Form = typename TestFixture::Form;
    for (const std::string& key : Form::optionalKeys()) {
        json missing = toJson(Form::sample());
        missing.erase(key);
        // Missing and null are two spellings of the same absent value, and both are decoded below.
        json null = toJson(Form::sample());
        null[key] = nullptr;
        for (const json& object : {missing, null}) {
            const auto decoded = Form::decode(object);
            ASSERT_TRUE(decoded.hasValue()) << key;
            // Encoding the result again must equal the JSON without the key, which shows that null
            // was read as absent and is not written back.
            EXPECT_EQ(toJson(*decoded), missing) << key;
        }
    }
}

// Optional keys are included: they may be missing or null, but a present value of the wrong type
// is still an error.
TYPED_TEST(RecordJsonTest, EveryKeyMustHoldItsType) {
    using Form = typename TestFixture::Form;
    for (const std::string& key : Form::keys()) {
        json object = toJson(Form::sample());
        // The sample sets every listed key, so object[key] finds a value here; on a key that is
        // absent, operator[] would insert null.
        object[key] = ofAnotherType(object[key]);
        const auto decoded = Form::decode(object);
        ASSERT_FALSE(decoded.hasValue()) << key;
        EXPECT_EQ(decoded.error().key.toStdString(), key);
    }
}

TYPED_TEST(RecordJsonTest, EnumerationTextsMustNameACase) {
    using Form = typename TestFixture::Form;
    for (const std::string& key : Form::enumKeys()) {
        json object = toJson(Form::sample());
        std::string text = object[key].template get<std::string>();
        // Turns "presentation" into "Presentation", for example, which must no longer name a case.
        // The cast to unsigned char matters because std::toupper is undefined for negative values
        // other than EOF.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        object[key] = text;
        const auto decoded = Form::decode(object);
        ASSERT_FALSE(decoded.hasValue()) << key;
        EXPECT_EQ(decoded.error().key.toStdString(), key);
        // The reason must quote the rejected text, so that the message shows what was found and
        // not just where.
        EXPECT_TRUE(decoded.error().reason.contains(QString::fromStdString(text))) << key;
    }
}

TYPED_TEST(RecordJsonTest, OtherKeysAndOtherValuesAreRejectedOrIgnored) {
    using Form = typename TestFixture::Form;
    json object = toJson(Form::sample());
    // An unknown key is ignored whatever it holds, so JSON with additional fields can still be
    // read.
    object["notAField"] = json::array({1, 2});
    const auto decoded = Form::decode(object);
    ASSERT_TRUE(decoded.hasValue());
    EXPECT_EQ(*decoded, Form::sample());

    // Null, an array and a plain text are not objects. The error then carries an empty key, since
    // no single field is at fault.
    for (const json& notAnObject : {json(), json::array(), json("text")}) {
        const auto failed = Form::decode(notAnObject);
        ASSERT_FALSE(failed.hasValue());
        EXPECT_TRUE(failed.error().key.isEmpty());
    }
}

} // namespace
