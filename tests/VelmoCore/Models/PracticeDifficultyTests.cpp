/*
 * Checks that title() gives the names easy, medium and hard with a capital first letter, as in
 * "Easy".
 */
#include "Models/PracticeDifficulty.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

TEST(PracticeDifficulty, TitleCapitalisesTheName) {
    EXPECT_EQ(title(PracticeDifficulty::easy), u"Easy"_s);
    EXPECT_EQ(title(PracticeDifficulty::medium), u"Medium"_s);
    EXPECT_EQ(title(PracticeDifficulty::hard), u"Hard"_s);
}

} // namespace
