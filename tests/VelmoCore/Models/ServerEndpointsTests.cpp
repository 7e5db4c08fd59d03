/*
 * Checks how ServerEndpoints cleans a project URL and a key, builds the relay URL from them and
 * decides whether they are usable. Cleaning happens in the constructor, and relayURL(),
 * isConfigured() and equality then work on the stored texts. A later assignment to a field
 * bypasses the cleaning.
 */
#include "Models/ServerEndpoints.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

TEST(ServerEndpoints, NormalisesWhenBuilt) {
    struct Case {
        QString projectURL;
        QString key;
        QString storedURL;
        QString storedKey;
    };
    const Case cases[] = {
        {u"  https://abc.supabase.co//  "_s, u" pk_live/1= \n"_s, u"https://abc.supabase.co"_s,
         u"pk_live/1="_s},
        {u"\thttps://abc.supabase.co/path/\r\n"_s, u"key"_s, u"https://abc.supabase.co/path"_s, u"key"_s},
        {u"https://"_s, u"/key/"_s, u"https:"_s,
         u"/key/"_s}, // every trailing slash goes; the key keeps its own
        {u"///"_s, u"\u00A0"_s, QString(), QString()},
        {u"https://abc.supabase.co / "_s, QString(), u"https://abc.supabase.co "_s,
         QString()}, // one trim, before the slashes
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        const ServerEndpoints endpoints(c.projectURL, c.key);
        EXPECT_EQ(endpoints.projectURL, c.storedURL) << c.projectURL.toStdString();
        EXPECT_EQ(endpoints.publishableKey, c.storedKey) << c.key.toStdString();
    }
}

// The path brings its own leading slash, which is why the stored URL must not end in one. An empty
// project URL yields the bare path rather than an error.
TEST(ServerEndpoints, RelayURLJoinsWithOneSlash) {
    EXPECT_EQ(ServerEndpoints(u" https://abc.supabase.co// ", u"k").relayURL(),
              u"https://abc.supabase.co/functions/v1/ai"_s);
    EXPECT_EQ(ServerEndpoints(u"", u"").relayURL(), u"/functions/v1/ai"_s);
}

// projectURL is a plain field: the slash assigned here stays and meets the one of the path, giving
// two in a row. Build a new ServerEndpoints to have a text cleaned.
TEST(ServerEndpoints, AssignmentStoresTextsAsGiven) {
    ServerEndpoints endpoints(u"https://abc.supabase.co", u"key");
    endpoints.projectURL = u"https://abc.supabase.co/"_s;
    EXPECT_EQ(endpoints.relayURL(), u"https://abc.supabase.co//functions/v1/ai"_s);
}

TEST(ServerEndpoints, IsConfigured) {
    struct Case {
        QString projectURL;
        QString key;
        bool configured;
    };
    // A usable pair has a key that is not empty after trimming and an absolute URL with a host and
    // the scheme https in lower case. A port and a path are allowed; a space inside the host is
    // not.
    const Case cases[] = {
        {u"https://abc.supabase.co"_s, u"pk"_s, true},
        {u" https://abc.supabase.co/ "_s, u" pk "_s, true},
        {u"https://abc.supabase.co:8443/base"_s, u"pk"_s, true},
        {u"https://abc.supabase.co"_s, u"   "_s, false}, // a key of spaces is stored empty
        {u"https://abc.supabase.co"_s, QString(), false},
        {u"http://abc.supabase.co"_s, u"pk"_s, false},
        {u"HTTPS://abc.supabase.co"_s, u"pk"_s, false}, // the scheme is compared as written
        {u"https://"_s, u"pk"_s, false},                // stored as "https:", which has no host
        {u"abc.supabase.co"_s, u"pk"_s, false},         // not absolute
        {u"//abc.supabase.co"_s, u"pk"_s, false},
        {u"https://abc supabase.co"_s, u"pk"_s, false},
        {QString(), QString(), false}, // the build's defaults
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerEndpoints(c.projectURL, c.key).isConfigured(), c.configured)
            << c.projectURL.toStdString();
    }
}

// Inputs that differ just in outer spaces and trailing slashes are equal once stored. Letter case
// still counts, even in the host, where DNS would ignore it.
TEST(ServerEndpoints, EqualityComparesTheStoredTexts) {
    const ServerEndpoints plain(u"https://abc.supabase.co", u"pk");
    EXPECT_EQ(plain, ServerEndpoints(u"  https://abc.supabase.co///", u"pk\n"));
    EXPECT_NE(plain, ServerEndpoints(u"https://ABC.supabase.co", u"pk"));
    EXPECT_NE(plain, ServerEndpoints(u"https://abc.supabase.co", u"PK"));
}

} // namespace
