/*
 * Checks how JsonFields turns a JSON object into typed values and what it reports when a value
 * does not fit. readProbe() reads a key of every kind into a Probe and lets result() decide
 * between the finished probe and a JsonDecodeError. The tests of bad values start from
 * validObject() and replace or erase keys, so the error can be traced to the change.
 */
#include "Models/JsonFields.h"
#include "Models/Speaker.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmo::core;
using namespace Qt::StringLiterals;
using nlohmann::json;

namespace {

// One field of every kind JsonFields reads.
struct Probe {
    QString text;
    bool flag;
    double date;
    int count;
    QStringList list;
    Speaker speaker;
    std::optional<QString> note;
    std::optional<double> endedAt;
    std::optional<QMap<QString, QString>> headers;

    // Memberwise equality lets one EXPECT_EQ cover the whole probe, including whether an optional
    // is set or empty.
    bool operator==(const Probe&) const = default;
};

// The readers hand back plain values even for a bad key, so the failure stays in fields until
// result() is asked. Braced initialisers run in the order written, which makes this the reading
// order; moving a member changes which error is reported when several keys are bad.
Expected<Probe, JsonDecodeError> readProbe(const json& object) {
    JsonFields fields(object);
    Probe probe{
        .text = fields.string("text"),
        .flag = fields.boolean("flag"),
        .date = fields.number("date"),
        .count = fields.integer("count"),
        .list = fields.stringList("list"),
        .speaker = fields.enumeration<Speaker>("speaker"),
        .note = fields.optionalString("note"),
        .endedAt = fields.optionalNumber("endedAt"),
        .headers = fields.optionalStringMap("headers"),
    };
    return fields.result(std::move(probe));
}

// The integer 42 stands under a key read as a number, and note is empty but present, so both must
// be accepted.
json validObject() {
    return {
        {"text", "naïve"}, {"flag", true},       {"date", 1717171717.5},
        {"count", -3},     {"list", {"a", "b"}}, {"speaker", "them"},
        {"note", ""},      {"endedAt", 42},      {"headers", {{"X-A", "1"}}},
    };
}

TEST(JsonFields, ReadsEveryKind) {
    const auto probe = readProbe(validObject());
    ASSERT_TRUE(probe.hasValue()) << probe.error().description().toStdString();
    const Probe expected{
        .text = u"naïve"_s,
        .flag = true,
        .date = 1717171717.5,
        .count = -3,
        .list = {u"a"_s, u"b"_s},
        .speaker = Speaker::them,
        .note = QString(),
        .endedAt = 42,
        .headers = QMap<QString, QString>{{u"X-A"_s, u"1"_s}},
    };
    EXPECT_EQ(*probe, expected);
}

TEST(JsonFields, RejectsValuesOfTheWrongShape) {
    struct Case {
        const char* key;
        json value;
        QString reason;
    };
    // The stored JSON type decides, not the numeric value: 3.0 is a float and fails as an integer.
    // 2147483648 and -2147483649 lie one step outside a 32-bit int. The doubly braced {{"a", "b"}}
    // becomes an object with the key a, not a nested array.
    const Case cases[] = {
        {"text", nullptr, u"is not a string"_s}, // null is no value for a required key
        {"flag", 1, u"is not a boolean"_s},
        {"date", "1717171717", u"is not a number"_s},
        {"count", 2.5, u"is not an integer"_s},
        {"count", 3.0, u"is not an integer"_s},
        {"count", 2147483648LL, u"is out of range"_s},
        {"count", -2147483649LL, u"is out of range"_s},
        {"count", 18446744073709551615ULL, u"is out of range"_s},
        {"list", {"a", 1}, u"is not an array of strings"_s},
        {"list", {{"a", "b"}}, u"is not an array of strings"_s},
        {"speaker", "Them", u"names no known value: \"Them\""_s},
        {"speaker", "", u"names no known value: \"\""_s},
        {"note", false, u"is not a string"_s},
        {"endedAt", "soon", u"is not a number"_s},
        {"headers", {{"X-A", 1}}, u"is not an object of strings"_s},
        {"headers", json::array({"X-A"}), u"is not an object of strings"_s},
    };
    for (const Case& c : cases) {
        json object = validObject();
        object[c.key] = c.value;
        const auto probe = readProbe(object);
        ASSERT_FALSE(probe.hasValue()) << c.key << " = " << c.value.dump();
        EXPECT_EQ(probe.error(), (JsonDecodeError{QString::fromLatin1(c.key), c.reason})) << c.value.dump();
    }
}

TEST(JsonFields, IntegerBoundsAreRead) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // 0u is stored as unsigned, a separate number type in nlohmann::json.
    for (const json& count : {json(2147483647), json(-2147483647 - 1), json(0u)}) {
        json object = validObject();
        object["count"] = count;
        const auto probe = readProbe(object);
        ASSERT_TRUE(probe.hasValue()) << count.dump();
        EXPECT_EQ(probe->count, count.get<int>());
    }
}

// By reading order flag is second, count fourth and headers last, so flag wins. The JSON object
// itself sorts its keys and would put count first.
TEST(JsonFields, TheFirstFailureInReadingOrderIsReported) {
    json object = validObject();
    object.erase("count");
    object["flag"] = "yes";
    object["headers"] = 3;
    const auto probe = readProbe(object);
    ASSERT_FALSE(probe.hasValue());
    EXPECT_EQ(probe.error().key, u"flag"_s);
}

TEST(JsonFields, DescriptionNamesTheKey) {
    EXPECT_EQ((JsonDecodeError{u"useSTAR"_s, u"is missing"_s}).description(),
              u"The JSON key \"useSTAR\" is missing."_s);
    // With no object there is no key to name, so the description takes another form.
    const auto notAnObject = readProbe(json::array());
    ASSERT_FALSE(notAnObject.hasValue());
    EXPECT_EQ(notAnObject.error().description(), u"The JSON value is not an object."_s);
}

} // namespace
