#include "Runtime/Expected.h"

#include <QString>
#include <gtest/gtest.h>

using velmo::core::Expected;
using velmo::core::Unexpected;

namespace {

enum class Failure { tooBig };

Expected<int, Failure> half(int value) {
    if (value > 100) {
        return Unexpected{Failure::tooBig};
    }
    return value / 2;
}

Expected<void, QString> check(bool ok) {
    if (!ok) {
        return Unexpected{QStringLiteral("not ok")};
    }
    return {};
}

TEST(Expected, CarriesAValueOrAnError) {
    const auto good = half(10);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 5);
    const auto bad = half(1000);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), Failure::tooBig);
    EXPECT_TRUE(check(true));
    ASSERT_FALSE(check(false));
    EXPECT_EQ(check(false).error(), QStringLiteral("not ok"));
}

} // namespace
