/*
 * Feeds XkbRulesNames hand-made values of the root property, whose fields are separated by NULs,
 * and checks the parsed fields and the test for the option that ends the server.
 */
#include "Platform/X11/XkbRulesNames.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using velmo::app::XkbRulesNames;
using namespace Qt::StringLiterals;

namespace {

// The bytes of a literal with NULs inside, without the one the compiler adds.
template <std::size_t N> QByteArray property(const char (&text)[N]) {
    // Without a length the copy would stop at the first NUL. "evdev\0pc105" is an array of 12, so
    // 11 bytes are kept.
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

TEST(XkbRulesNames, ReadsTheFieldsOfTheRootProperty) {
    const auto names =
        XkbRulesNames::parse(property("evdev\0pc105\0us,de\0,nodeadkeys\0grp:alt_shift_toggle, "
                                      "terminate:ctrl_alt_bksp\0"));
    EXPECT_EQ(names.rules, u"evdev"_s);
    EXPECT_EQ(names.model, u"pc105"_s);
    EXPECT_EQ(names.layout, u"us,de"_s);
    // The leading comma stays: the first layout has no variant, the second has nodeadkeys. Options
    // are split instead, and the space after their comma is dropped.
    EXPECT_EQ(names.variant, u",nodeadkeys"_s);
    EXPECT_EQ(names.options, (QStringList{u"grp:alt_shift_toggle"_s, u"terminate:ctrl_alt_bksp"_s}));
}

TEST(XkbRulesNames, TheZapKeyNeedsItsExactOption) {
    struct Case {
        QByteArray value;
        bool zaps;
    };
    // The refusals cover no option, a longer name with the same beginning, the right text in the
    // variant field, and a value that ends early or is empty.
    const std::vector<Case> cases{
        {property("evdev\0pc105\0us\0\0terminate:ctrl_alt_bksp\0"), true},
        {property("evdev\0pc105\0us\0\0ctrl:nocaps,terminate:ctrl_alt_bksp\0"), true},
        {property("evdev\0pc105\0us\0\0\0"), false},
        {property("evdev\0pc105\0us\0\0terminate:ctrl_alt_bksp_other\0"), false},
        {property("evdev\0pc105\0us\0terminate:ctrl_alt_bksp\0\0"), false},
        {property("evdev\0pc105"), false},
        {QByteArray(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XkbRulesNames::parse(c.value).terminatesOnCtrlAltBackspace(), c.zaps)
            << QString::fromLatin1(c.value.toPercentEncoding()).toStdString();
    }
}

} // namespace
