/*
 * Checks the wording and order of what the settings page shows, calling the functions that build
 * it directly, with no widgets or model involved. Table rows pair an input with the full expected
 * text, so a changed word or a lost space fails. The shortcut and language tests also fix the
 * order of entries, because callers see them as plain lists. Expected strings are written out in
 * full, except where a result is also tied to the build version or to the key display function.
 */
#include "Components/LanguageChoice.h"
#include "Model/BuildVersion.h"
#include "Screens/Settings/SettingsTexts.h"
#include "Screens/Settings/ShortcutLine.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

// Ends in a space because each case appends its sentence directly to it.
const QString lead =
    u"Your friendly companion for interviews and live calls. Sessions, transcripts and notes "
    u"stay on this computer. "_s;

// The cloud and on-device rows carry a server address too, which shows that it is ignored unless
// the server engine is chosen. For the server engine only the host is named: scheme, port, path
// and the spaces around the address are dropped.
TEST(SettingsTexts, TheAboutNoteTellsWhereTheConversationGoesForEachEngine) {
    const struct {
        core::EngineChoice engine;
        QString serverBaseURL;
        QString sentence;
    } cases[] = {
        {core::EngineChoice::cloud, u"http://localhost:11434/v1"_s,
         u"To write answers, the conversation is sent through the TalkZaffo server to the AI model."_s},
        {core::EngineChoice::server, u"http://localhost:11434/v1"_s,
         u"To write answers, the conversation is sent to the model server at localhost."_s},
        {core::EngineChoice::server, u" https://llm.example.org:8443/v1 "_s,
         u"To write answers, the conversation is sent to the model server at llm.example.org."_s},
        {core::EngineChoice::onDevice, u"http://localhost:11434/v1"_s,
         u"Answers are written on this computer too, so nothing leaves it."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aboutNote(c.engine, c.serverBaseURL), lead + c.sentence) << c.serverBaseURL.toStdString();
}

TEST(SettingsTexts, HeadingNamesTheVersionOrADevelopmentBuild) {
    EXPECT_EQ(aboutHeading(std::nullopt), u"TalkZaffo development build"_s);
    EXPECT_EQ(aboutHeading(u"2.4.1"_s), u"TalkZaffo 2.4.1"_s);
    // The build names the project's version.
    ASSERT_TRUE(buildVersion());
    // The macro has to expand to a string literal, since QStringLiteral takes nothing else.
    EXPECT_EQ(aboutHeading(buildVersion()), u"TalkZaffo "_s + QStringLiteral(VELMO_PROJECT_VERSION));
}

TEST(SettingsTexts, Percentages) {
    // Opacity is already a whole percentage, while zoom is a factor: 80 stays 80, but 0.7 has to
    // become 70.
    EXPECT_EQ(opacityLabel(80), u"80%"_s);
    // Zoom steps of a tenth are not exact in binary; the label rounds them.
    EXPECT_EQ(zoomLabel(0.7), u"70%"_s);
    EXPECT_EQ(zoomLabel(1.0 + 0.1), u"110%"_s);
    EXPECT_EQ(zoomLabel(0.1 * 16), u"160%"_s);
}

TEST(ShortcutLines, LiveActionsThenMovesThenTheChatKeysMarkingOnlyTheUngrabbed) {
    const QList<ShortcutLine> lines =
        ShortcutLine::make({HotkeyAction::toggleHidden, HotkeyAction::moveLeft});
    ASSERT_EQ(lines.size(), 16);
    const QStringList titles = {u"Answer the latest question"_s,
                                u"Screenshot and answer"_s,
                                u"Open or close chat"_s,
                                u"Attach a screenshot to chat"_s,
                                u"Hide or show the overlay"_s,
                                u"Previous answer"_s,
                                u"Next answer"_s,
                                u"Scroll the answer up"_s,
                                u"Scroll the answer down"_s,
                                u"Clear answers"_s,
                                u"Clear the transcript"_s,
                                u"Move overlay up"_s,
                                u"Move overlay down"_s,
                                u"Move overlay left"_s,
                                u"Move overlay right"_s,
                                u"Send chat message / close chat"_s};
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].title, titles[i]);
        // Index 4 is hiding the overlay and 13 is moving it left, the two actions passed in. The
        // other 14 lines must stay unmarked.
        EXPECT_EQ(lines[i].inUseElsewhere, i == 4 || i == 13) << i;
    }
    // The first check ties the line to the shared display function, the second fixes the text that
    // function gives.
    EXPECT_EQ(lines[0].keys, QStringList{display(HotkeyAction::answer)});
    EXPECT_EQ(lines[0].keys, QStringList{u"Ctrl+Alt+↵"_s});
    // One line covers two chat keys, which is why keys is a list.
    EXPECT_EQ(lines[15].keys, (QStringList{u"↵"_s, u"Esc"_s}));
}

TEST(LanguageChoices, AnUnlistedCurrentLanguageComesFirstByItsEnglishName) {
    // The last field decides the suffix: false adds the note that the language downloads on first
    // use.
    const QList<LanguageOption> options = {{u"en-US"_s, u"English (United States)"_s, true},
                                           {u"fr-FR"_s, u"French (France)"_s, false}};
    EXPECT_EQ(LanguageChoice::make(u"en-US"_s, options),
              (QList<LanguageChoice>{{u"English (United States)"_s, u"en-US"_s},
                                     {u"French (France) (downloads on first use)"_s, u"fr-FR"_s}}));
    // The two options plus the unlisted current language make three entries. Its name is derived
    // from the code, and a code that yields no name is shown as it is.
    const QList<LanguageChoice> unlisted = LanguageChoice::make(u"de-DE"_s, options);
    ASSERT_EQ(unlisted.size(), 3);
    EXPECT_EQ(unlisted[0], (LanguageChoice{u"German (Germany)"_s, u"de-DE"_s}));
    EXPECT_EQ(LanguageChoice::make(u"xx-unknown"_s, {}),
              (QList<LanguageChoice>{{u"xx-unknown"_s, u"xx-unknown"_s}}));
}

// With no options known yet, the current language is still offered as the single entry, without a
// download note. Two spellings may share one display name, so the code is what tells the entries
// apart.
TEST(LanguageChoices, ACurrentLanguageIsMatchedAsTextAndKeptBeforeTheOptionsAreKnown) {
    const QList<LanguageOption> options = {{u"en-US"_s, u"English (United States)"_s, true}};
    const struct {
        QString current;
        QList<LanguageOption> options;
        QList<LanguageChoice> choices;
    } cases[] = {
        // Another spelling of a listed language is a language of its own.
        {u"en_US"_s,
         options,
         {{u"English (United States)"_s, u"en_US"_s}, {u"English (United States)"_s, u"en-US"_s}}},
        {u"en-US"_s, {}, {{u"English (United States)"_s, u"en-US"_s}}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(LanguageChoice::make(row.current, row.options), row.choices) << row.current.toStdString();
}

} // namespace
