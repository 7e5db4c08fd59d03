/*
 * Pins the exact bytes that JsonWriter::write produces for nlohmann::json values, and the errors
 * it returns for values it cannot write. Successful cases go through the helper written, which
 * unwraps the result; the failure cases call the writer themselves and compare both the reason and
 * the path to the offending value. Since whole outputs are compared, a change of spacing, key
 * order or number format shows up here.
 */
#include "Export/JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace velmo::core;

namespace {

QByteArray written(const nlohmann::json& value) {
    // A failed write is recorded and then gives empty bytes, so the caller's comparison fails as
    // well instead of reading a value that is not there.
    auto bytes = JsonWriter::write(value);
    EXPECT_TRUE(bytes.hasValue());
    return bytes ? *bytes : QByteArray();
}

TEST(JsonWriter, WritesTheSharedLayout) {
    const nlohmann::json value{
        {"zeta", nlohmann::json::array({1, "a/b", nullptr, true})},
        {"alpha", nlohmann::json::object(
                      {{"b", false}, {"a", nlohmann::json::array()}, {"B", nlohmann::json::object()}})},
        {"count", 2},
    };
    // Keys come out in byte order whatever order they were given in, so "B" precedes "a". A colon
    // has a space on both sides, empty containers stay on one line, and neither the slash in "a/b"
    // nor the end of the output gets anything extra.
    EXPECT_EQ(written(value), QByteArray("{\n"
                                         "  \"alpha\" : {\n"
                                         "    \"B\" : {},\n"
                                         "    \"a\" : [],\n"
                                         "    \"b\" : false\n"
                                         "  },\n"
                                         "  \"count\" : 2,\n"
                                         "  \"zeta\" : [\n"
                                         "    1,\n"
                                         "    \"a/b\",\n"
                                         "    null,\n"
                                         "    true\n"
                                         "  ]\n"
                                         "}"));
}

TEST(JsonWriter, WritesScalars) {
    // The array form keeps the embedded NUL, and the size minus one below leaves out only the
    // terminator. A plain char pointer would end the string at "nul ".
    static constexpr char nulAndControls[] = "nul \x00 bell \x07 escape \x1b \b \f delete \x7f";
    const std::pair<nlohmann::json, QByteArray> cases[] = {
        {"quote \" backslash \\ slash / tab \t newline \n return \r",
         R"("quote \" backslash \\ slash / tab \t newline \n return \r")"},
        {std::string(nulAndControls, sizeof nulAndControls - 1),
         R"("nul \u0000 bell \u0007 escape \u001b \b \f delete )"
         "\x7f\""},
        {"caf\u00e9 \u2028 \U0001F600", "\"caf\u00e9 \u2028 \U0001F600\""},
        {3.0, "3"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {-42, "-42"},
        {std::uint64_t(18446744073709551615u), "18446744073709551615"},
        {nlohmann::json::object(), "{}"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(written(value), expected) << value.dump();
    }
}

TEST(JsonWriter, ReportsValuesWithoutAJsonForm) {
    // Paths are JSON Pointers: an array index is a step of its own, and within a key "/" becomes
    // "~1" and "~" becomes "~0", so "x/y~" reads "/x~1y~0". A faulty value at the root has an
    // empty path.
    const std::pair<nlohmann::json, JsonWriteError> cases[] = {
        {nlohmann::json{{"a", nlohmann::json::array({1, std::numeric_limits<double>::quiet_NaN()})}},
         {JsonWriteError::Reason::nonFiniteNumber, QStringLiteral("/a/1")}},
        {std::numeric_limits<double>::infinity(), {JsonWriteError::Reason::nonFiniteNumber, QString()}},
        {nlohmann::json{{"x/y~", "bad \xC3"}},
         {JsonWriteError::Reason::invalidText, QStringLiteral("/x~1y~0")}},
        {nlohmann::json{{"k", "overlong \xC0\xAF"}},
         {JsonWriteError::Reason::invalidText, QStringLiteral("/k")}},
        {"surrogate \xED\xA0\x80", {JsonWriteError::Reason::invalidText, QString()}},
        {"beyond \xF4\x90\x80\x80", {JsonWriteError::Reason::invalidText, QString()}},
        {nlohmann::json::binary({1, 2}), {JsonWriteError::Reason::unsupportedValue, QString()}},
    };
    for (const auto& [value, expected] : cases) {
        const auto result = JsonWriter::write(value);
        // The path labels the case because dump() throws on text that is not valid UTF-8, which
        // several of these values hold.
        ASSERT_FALSE(result.hasValue()) << expected.path.toStdString();
        EXPECT_EQ(result.error(), expected);
    }
    EXPECT_EQ(JsonWriteError({JsonWriteError::Reason::nonFiniteNumber, QStringLiteral("/a/1")}).description(),
              QStringLiteral("The JSON value at /a/1 is not a finite number."));
}

} // namespace
