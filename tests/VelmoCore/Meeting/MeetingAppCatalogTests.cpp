/*
 * Checks the table of known meeting apps and the lookup from an audio process's identifier to an
 * app. The order and names of the table are fixed here, and the lookup is tried with macOS bundle
 * identifiers, Linux names and near misses.
 */
#include "Meeting/MeetingAppCatalog.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

TEST(MeetingAppCatalog, ListsTheAppsInMatchingOrder) {
    QStringList names;
    for (const auto& app : MeetingAppCatalog::apps()) {
        names.append(app.name);
        for (const auto& id : app.bundleIDs) {
            // Lookup accepts mixed case, as in "com.slack.Slack", so the stored identifiers are
            // kept in lower case.
            EXPECT_EQ(id, id.toLower()) << id.toStdString();
        }
    }
    EXPECT_EQ(names, (QStringList{u"Zoom"_s, u"Microsoft Teams"_s, u"Slack"_s, u"Webex"_s, u"FaceTime"_s,
                                  u"Discord"_s, u"WhatsApp"_s, u"Skype"_s, u"Google Chrome"_s, u"Safari"_s,
                                  u"Firefox"_s, u"Arc"_s, u"Microsoft Edge"_s, u"Brave"_s, u"Opera"_s}));
    // Positions count from zero in the list above: 9 is Safari and 7 is Skype. Adding an app
    // before them shifts both.
    const auto& safari = MeetingAppCatalog::apps()[9];
    EXPECT_EQ(safari.bundleIDs, (QStringList{u"com.apple.safari"_s, u"com.apple.webkit.gpu"_s,
                                             u"com.apple.webkit.webcontent"_s}));
    EXPECT_TRUE(safari.isBrowser);
    EXPECT_FALSE(MeetingAppCatalog::apps()[7].isBrowser);
}

TEST(MeetingAppCatalog, MatchesExactIdentifiersAndTheirHelpers) {
    // An identifier matches when it is equal, or when it continues after a dot:
    // "com.google.chrome.helper" belongs to Chrome, but "com.google.chromeextra" and "zoomer"
    // belong to no app. Surrounding blanks and letter case do not matter.
    const struct {
        QString bundleID;
        std::optional<QString> app;
    } cases[] = {
        {u"us.zoom.xos"_s, u"Zoom"_s},
        {u"  Com.Apple.WebKit.WebContent\t"_s, u"Safari"_s},
        {u"com.google.chrome.helper"_s, u"Google Chrome"_s},
        {u"com.google.chromeextra"_s, std::nullopt},
        {u"com.microsoft.teams2"_s, u"Microsoft Teams"_s},
        {u"pid:4242"_s, std::nullopt},
        {u"com.example.dictation"_s, std::nullopt},
        {u" \t "_s, std::nullopt},
        // Names the sound server reports on Linux.
        {u"zoom"_s, u"Zoom"_s},
        {u"teams-for-linux"_s, u"Microsoft Teams"_s},
        {u"com.slack.Slack"_s, u"Slack"_s},
        {u"slack"_s, u"Slack"_s},
        {u"com.discordapp.Discord"_s, u"Discord"_s},
        {u"skypeforlinux"_s, u"Skype"_s},
        {u"google-chrome"_s, u"Google Chrome"_s},
        {u"chromium"_s, u"Google Chrome"_s},
        {u"firefox"_s, u"Firefox"_s},
        {u"msedge"_s, u"Microsoft Edge"_s},
        {u"brave"_s, u"Brave"_s},
        {u"opera"_s, u"Opera"_s},
        {u"zoomer"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto app = MeetingAppCatalog::match(c.bundleID);
        // Reduces the match to its name, so that finding no app compares equal to an expected
        // nullopt.
        EXPECT_EQ(app ? std::optional(app->name) : std::nullopt, c.app) << c.bundleID.toStdString();
    }
}

} // namespace
