/*
 * Checks the two conversions from QString to icu::UnicodeString, one that borrows the buffer and
 * one that owns its data, and the way back. The samples are run through both, then a separate test
 * tells borrowing from owning by pointer and by mutation.
 */
#include "Text/IcuString.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

// Code units, not bytes or characters, and nothing stops at a NUL.
const QString samples[] = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("e\u0301 combining"),
    QString::fromUtf8("a😀b 👨‍👩‍👧‍👦"),
    QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
};

TEST(IcuString, BothWaysKeepEveryCodeUnit) {
    for (const QString& sample : samples) {
        // The alias points into the sample, so the sample has to outlive it; here it is an element
        // of a constant array.
        const icu::UnicodeString alias = text::icuAlias(sample);
        const icu::UnicodeString copy = text::icuCopy(sample);
        EXPECT_EQ(alias.length(), sample.size()) << sample.toStdString();
        EXPECT_EQ(copy, alias) << sample.toStdString();
        EXPECT_EQ(text::toQString(alias), sample) << sample.toStdString();
        EXPECT_EQ(text::toQString(copy), sample) << sample.toStdString();
    }
}

TEST(IcuString, TheAliasSharesTheBufferAndTheCopyOwnsItsOwn) {
    const QString source = QStringLiteral("shared");
    const icu::UnicodeString alias = text::icuAlias(source);
    icu::UnicodeString copy = text::icuCopy(source);
    // The two pointers have different character types, so both are cast to void to compare the
    // addresses.
    EXPECT_EQ(static_cast<const void*>(alias.getBuffer()), static_cast<const void*>(source.constData()));

    // toUpper works in place, so a copy that still shared the buffer would change the source as
    // well.
    copy.toUpper();
    EXPECT_EQ(source, QStringLiteral("shared"));
    EXPECT_EQ(text::toQString(copy), QStringLiteral("SHARED"));
}

} // namespace
