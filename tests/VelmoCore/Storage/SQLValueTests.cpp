/*
 * Pins down how SQLValue makes, compares and reads values. Makers choose a storage class, equality
 * tells the classes apart, and readers answer with nullopt or false where a value does not fit.
 * The last test covers reals at the edges of the 64-bit integer range.
 */
#include "Storage/SQLValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using velmo::core::SQLValue;

TEST(SQLValue, MakersGiveTheirStorageClasses) {
    EXPECT_EQ(SQLValue::boolean(true), SQLValue::integer(1));
    EXPECT_EQ(SQLValue::boolean(false), SQLValue::integer(0));
    EXPECT_EQ(SQLValue::date(1700000000.25), SQLValue::real(1700000000.25));
    // A missing optional becomes null, while one that holds an empty string stays text. The
    // inequalities below keep the same line between empty and null, and between integer 1 and real
    // 1.0.
    EXPECT_EQ(SQLValue::optionalDate(std::nullopt), SQLValue::null());
    EXPECT_EQ(SQLValue::optionalDate(12.5), SQLValue::real(12.5));
    EXPECT_EQ(SQLValue::optionalText(std::nullopt), SQLValue::null());
    EXPECT_EQ(SQLValue::optionalText(QString()), SQLValue::text(QString()));
    EXPECT_NE(SQLValue::integer(1), SQLValue::real(1.0));
    EXPECT_NE(SQLValue::text(QString()), SQLValue::null());
    EXPECT_NE(SQLValue::blob(QByteArray()), SQLValue::null());
}

// Text is never parsed, so "12" gives no number and no true flag. An integer does widen to a
// double or a date.
TEST(SQLValue, ReadersAnswerOnlyForTheirCases) {
    const SQLValue text = SQLValue::text(QStringLiteral("12"));
    EXPECT_EQ(text.stringValue(), QStringLiteral("12"));
    EXPECT_EQ(text.intValue(), std::nullopt);
    EXPECT_EQ(text.doubleValue(), std::nullopt);
    EXPECT_EQ(text.dateValue(), std::nullopt);
    EXPECT_FALSE(text.boolValue());

    EXPECT_EQ(SQLValue::integer(7).stringValue(), std::nullopt);
    EXPECT_EQ(SQLValue::integer(7).doubleValue(), 7.0);
    EXPECT_EQ(SQLValue::integer(7).dateValue(), 7.0);
    EXPECT_EQ(SQLValue::real(-2.75).doubleValue(), -2.75);
    EXPECT_EQ(SQLValue::blob("x").stringValue(), std::nullopt);
    EXPECT_FALSE(SQLValue::blob("1").boolValue());
    EXPECT_TRUE(SQLValue::null().isNull());
    EXPECT_FALSE(SQLValue::integer(0).isNull());
    EXPECT_FALSE(SQLValue::null().boolValue());
}

TEST(SQLValue, IntegerAndFlagOfARealNeverOverflow) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double real;
        std::optional<std::int64_t> integer;
        bool flag;
    };
    // Fractions are cut towards zero, so 0.4 gives 0 and false. -2^63 is the smallest integer and
    // fits; 2^63 is one too many, and the next double below -2^63 lies 2048 further down. Those
    // give no integer but still count as true; NaN gives neither.
    const Case cases[] = {
        {2.9, 2, true},
        {-2.9, -2, true},
        {0.4, 0, false},
        {-0.4, 0, false},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min(), true},
        {9223372036854775808.0, std::nullopt, true},
        {-9223372036854777856.0, std::nullopt, true},
        {1e300, std::nullopt, true},
        {infinity, std::nullopt, true},
        {-infinity, std::nullopt, true},
        {nan, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const SQLValue value = SQLValue::real(c.real);
        EXPECT_EQ(value.intValue(), c.integer) << c.real;
        EXPECT_EQ(value.boolValue(), c.flag) << c.real;
    }
    // The largest integer must not pass through a double, which would round it up to 2^63.
    EXPECT_EQ(SQLValue::integer(std::numeric_limits<std::int64_t>::max()).intValue(),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(SQLValue::integer(-3).boolValue());
    EXPECT_FALSE(SQLValue::integer(0).boolValue());
}
