/*
 * Maps a process identifier to a known calling app or browser. The lookup trims and lower-cases
 * the identifier, then walks a static table in order, and the first app that fits is returned as a
 * copy. Table entries have to be lower case, because only the incoming identifier is converted.
 */
#include "Meeting/MeetingAppCatalog.h"

#include "Text/TextRules.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

const QList<MeetingApp>& MeetingAppCatalog::apps() {
    // Built once, on the first call; the reference returned stays valid while the program runs
    // normally.
    static const QList<MeetingApp> apps = {
        {u"Zoom"_s, {u"us.zoom.xos"_s, u"zoom"_s, u"us.zoom.zoom"_s}, false},
        {u"Microsoft Teams"_s,
         {u"com.microsoft.teams2"_s, u"com.microsoft.teams"_s, u"teams-for-linux"_s,
          u"com.github.ismaelmartinez.teams_for_linux"_s, u"teams"_s},
         false},
        {u"Slack"_s, {u"com.tinyspeck.slackmacgap"_s, u"slack"_s, u"com.slack.slack"_s}, false},
        {u"Webex"_s, {u"com.cisco.webexmeetingsapp"_s, u"cisco-systems.spark"_s}, false},
        {u"FaceTime"_s, {u"com.apple.facetime"_s, u"com.apple.avconferenced"_s}, false},
        {u"Discord"_s, {u"com.hnc.discord"_s, u"discord"_s, u"com.discordapp.discord"_s}, false},
        {u"WhatsApp"_s, {u"net.whatsapp.whatsapp"_s}, false},
        {u"Skype"_s, {u"com.skype.skype"_s, u"skypeforlinux"_s, u"com.skype.client"_s}, false},
        {u"Google Chrome"_s,
         {u"com.google.chrome"_s, u"chrome"_s, u"google-chrome"_s, u"chromium"_s, u"chromium-browser"_s,
          u"org.chromium.chromium"_s},
         true},
        {u"Safari"_s,
         {u"com.apple.safari"_s, u"com.apple.webkit.gpu"_s, u"com.apple.webkit.webcontent"_s},
         true},
        {u"Firefox"_s, {u"org.mozilla.firefox"_s, u"firefox"_s, u"firefox-esr"_s, u"firefox-bin"_s}, true},
        {u"Arc"_s, {u"company.thebrowser.browser"_s}, true},
        {u"Microsoft Edge"_s,
         {u"com.microsoft.edgemac"_s, u"msedge"_s, u"microsoft-edge"_s, u"com.microsoft.edge"_s},
         true},
        {u"Brave"_s, {u"com.brave.browser"_s, u"brave"_s}, true},
        {u"Opera"_s, {u"com.operasoftware.opera"_s, u"opera"_s, u"com.opera.opera"_s}, true},
    };
    return apps;
}

std::optional<MeetingApp> MeetingAppCatalog::match(QStringView bundleID) {
    const QString identifier = text::lowercased(text::trimmedHorizontal(bundleID));
    if (identifier.isEmpty()) {
        return std::nullopt;
    }
    for (const auto& app : apps()) {
        for (const auto& known : app.bundleIDs) {
            // The full stop makes a prefix count only where a name part ends: "slack.helper"
            // matches "slack", "slackware" does not. The size comparison comes first and keeps the
            // index below inside the string.
            if (identifier == known || (identifier.size() > known.size() && identifier.startsWith(known) &&
                                        identifier[known.size()] == u'.')) {
                return app;
            }
        }
    }
    return std::nullopt;
}

} // namespace velmo::core
