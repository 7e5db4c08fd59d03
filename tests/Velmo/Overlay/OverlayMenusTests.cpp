/*
 * Exercises the overlay's microphone menu and its "More options" menu by rebuilding them, reading
 * their entries as strings and triggering the actions, then checking the settings, the live
 * session or a host callback. HeldQuery keeps the device query blocked on its own thread until the
 * test answers, so the microphone tests can look at the menu both before and after the list
 * arrives. Entries are found by title, and some titles carry the current value, so a path has to
 * name the value in force at that moment. For that reason the lookup helpers rebuild the menu
 * before they search it.
 */
#include "Overlay/InputDeviceList.h"
#include "Overlay/MicrophoneMenu.h"
#include "Overlay/MoreMenu.h"
#include "OverlayPieceFixture.h"
#include "support/EventLoopWait.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace velmo::app;
using velmo::core::AudioInputDevice;
using velmo::test::renderWidget;
using velmo::test::waitUntil;

namespace {

// The entries of a menu as shown: titles, "-" for a separator, a trailing "*" when checked.
QStringList entries(const QMenu& menu) {
    QStringList list;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            // A separator with a text is a section header: it gives "-Session", while a bare one
            // gives "-". Only this menu's own level is read, so a submenu appears as its title
            // alone.
            list << (action->text().isEmpty() ? QStringLiteral("-") : QStringLiteral("-") + action->text());
        } else {
            list << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        }
    }
    return list;
}

// The entry at `path` (submenu titles, then the entry's), or nothing.
QAction* entry(QMenu& menu, const QStringList& path) {
    // Goes down one level per title. For {"Answer preferences", "Format"} the first round finds
    // the submenu's action and steps into its menu, and the second returns the "Format" action.
    QMenu* current = &menu;
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : current->actions()) {
            // Section headers have a text too, so separators are skipped to keep a header from
            // being taken for an entry.
            if (!action->isSeparator() && action->text() == path[i]) {
                found = action;
            }
        }
        // Ends on a missing title (null) or on the last title (the action, whether or not it has a
        // submenu).
        if (!found || i == path.size() - 1) {
            return found;
        }
        current = found->menu();
        // The path goes on, but this entry has no submenu to search.
        if (!current) {
            return nullptr;
        }
    }
    // Reached only with an empty path, for which the loop does not run.
    return nullptr;
}

// A device query the test answers by hand, off the main thread.
class HeldQuery {
public:
    // The returned function keeps a pointer to this object, so the object must outlive every call
    // of it. It blocks the thread that calls it until answer() has been called.
    InputDeviceList::Query query() {
        return [this] {
            // A unique_lock, because the wait below has to give the mutex up; otherwise answer()
            // and calls() could not get in while a query is held.
            std::unique_lock lock(mutex_);
            // Counted before the wait, so calls() == 1 means that a query has begun, not that it
            // has returned.
            ++calls_;
            thread_ = QThread::currentThread();
            // The condition covers spurious wake-ups as well as an answer given before the query
            // started: once open_ is set, later queries return without waiting.
            released_.wait(lock, [this] { return open_; });
            return devices_;
        };
    }
    // Opens the gate for good. A second answer replaces the list that later queries return, but
    // does not hold them again.
    void answer(std::vector<AudioInputDevice> devices) {
        std::lock_guard lock(mutex_);
        devices_ = std::move(devices);
        open_ = true;
        released_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    QThread* thread() {
        std::lock_guard lock(mutex_);
        return thread_;
    }

private:
    // Guards the four values below, which are written on the query's thread and read on the
    // test's, or the other way round.
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<AudioInputDevice> devices_;
    bool open_ = false;
    int calls_ = 0;
    // Null until a first query runs; then the thread of the latest one, kept only to be compared.
    QThread* thread_ = nullptr;
};

// The id and the shown name differ on purpose for the checks: the menu lists "USB Headset", while
// the settings store "alsa_input.usb".
const std::vector<AudioInputDevice> twoDevices{
    {QStringLiteral("alsa_input.builtin"), QStringLiteral("Built-in Audio"), true},
    {QStringLiteral("alsa_input.usb"), QStringLiteral("USB Headset"), false}};

class MicrophoneMenuTest : public velmo::test::OverlayPieceFixture {
protected:
    // The menu as it is about to show.
    QMenu& open(MicrophoneMenu& menu) {
        // Fills the menu without popping it up, so the entries can be read with no window on the
        // screen.
        menu.rebuild();
        return *menu.menu();
    }
    // Releases a query that is still waiting when a failed ASSERT has ended the test early. Its
    // thread would otherwise stay blocked on a mutex and condition that go away with the fixture.
    void TearDown() override { query.answer({}); }

    HeldQuery query;
};

TEST_F(MicrophoneMenuTest, ListsTheDevicesFetchedOffTheMainThreadAndChecksTheChoice) {
    InputDeviceList devices(query.query());
    MicrophoneMenu& menu = place<MicrophoneMenu>(*live, settings, devices);
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Select microphone"));
    // Shown, the button asks for the list; the menu opens at once on what is known so far.
    ASSERT_TRUE(waitUntil([&] { return query.calls() == 1; }));
    EXPECT_NE(query.thread(), QThread::currentThread());
    // The query is still held here, so only the default entry and the separator under it can be
    // listed.
    EXPECT_EQ(entries(open(menu)), (QStringList{QStringLiteral("System default*"), QStringLiteral("-")}));
    saveWindow(*menu.menu(), QStringLiteral("microphone-menu"));
    menu.menu()->hide();

    query.answer(twoDevices);
    // The list comes from another thread, so the test waits for it to arrive instead of reading it
    // straight after the answer.
    ASSERT_TRUE(waitUntil([&] { return devices.devices().size() == 2; }));
    EXPECT_EQ(entries(open(menu)),
              (QStringList{QStringLiteral("System default*"), QStringLiteral("-"),
                           QStringLiteral("Built-in Audio"), QStringLiteral("USB Headset")}));
    entry(*menu.menu(), {QStringLiteral("USB Headset")})->trigger();
    menu.menu()->hide();
    // The choice is made by name but stored by id.
    EXPECT_EQ(settings.microphoneUID(), QStringLiteral("alsa_input.usb"));
    EXPECT_EQ(entries(open(menu)),
              (QStringList{QStringLiteral("System default"), QStringLiteral("-"),
                           QStringLiteral("Built-in Audio"), QStringLiteral("USB Headset*")}));
    entry(*menu.menu(), {QStringLiteral("System default")})->trigger();
    menu.menu()->hide();
    // The system default is stored as an empty id, not as a device of its own.
    EXPECT_TRUE(settings.microphoneUID().isEmpty());
}

TEST_F(MicrophoneMenuTest, AChangeOfTheMicrophoneFetchesTheListAgainOnce) {
    InputDeviceList devices(query.query());
    MicrophoneMenu& menu = place<MicrophoneMenu>(*live, settings, devices);
    ASSERT_TRUE(waitUntil([&] { return query.calls() == 1; }));
    // Asked for twice while the first query runs: one more query after it.
    live->toggleMicrophone();
    time.runPending();
    live->toggleMicrophone();
    time.runPending();
    // The gate is still closed, so the first query cannot have ended and both toggles fell within
    // it.
    EXPECT_TRUE(devices.isRefreshing());
    // One answer is enough for both queries: the gate stays open, so the follow-up returns at
    // once.
    query.answer(twoDevices);
    ASSERT_TRUE(waitUntil([&] { return !devices.isRefreshing(); }));
    // One query from showing the button and one for the two toggles together; a query for each
    // toggle would make three.
    EXPECT_EQ(query.calls(), 2);
    EXPECT_EQ(devices.devices().size(), 2);
    menu.hide();
}

class MoreMenuTest : public velmo::test::OverlayPieceFixture {
protected:
    MoreMenu& makeMenu(int screens = 1) {
        // The callbacks count into the fixture through `this`. The screen count is captured by
        // value, because the lambda is kept in the context after makeMenu() has returned.
        OverlayContext& hosted = contextWith(
            {.openMainWindow = [this] { ++mainWindowOpened; },
             .moveToNextScreen = [this] { ++movedToNextScreen; },
             .languages =
                 [] {
                     // The last field decides the title in the language submenu: with false,
                     // German is listed with "(downloads on first use)" after its name, and with
                     // true, English stands alone.
                     return QList<LanguageOption>{
                         {QStringLiteral("en-US"), QStringLiteral("English (United States)"), true},
                         {QStringLiteral("de-DE"), QStringLiteral("German (Germany)"), false}};
                 }},
            {.screenCount = [screens] { return screens; }});
        return place<MoreMenu>(*live, hosted);
    }
    // Opens the menu afresh and chooses the entry at `path`.
    void choose(MoreMenu& menu, const QStringList& path) {
        QAction* action = find(menu, path);
        // ASSERT returns from choose() only, so the calling test goes on after a missing entry. It
        // also needs the helper to return void.
        ASSERT_NE(action, nullptr) << path.join(u'/').toStdString();
        action->trigger();
        menu.menu()->hide();
    }
    QAction* find(MoreMenu& menu, const QStringList& path) {
        // Titles such as "Overlay opacity · 50%" change with the settings, so the menu is refilled
        // before the search and the path must give the present value.
        menu.rebuild();
        return entry(*menu.menu(), path);
    }
    QStringList shown(MoreMenu& menu, const QStringList& path) {
        QAction* action = find(menu, path);
        // A missing entry and an entry without a submenu both give an empty list, so the caller's
        // comparison fails with a message instead of following a null pointer.
        return action && action->menu() ? entries(*action->menu()) : QStringList();
    }

    int mainWindowOpened = 0;
    int movedToNextScreen = 0;
};

TEST_F(MoreMenuTest, ItsMenusTakeTheOverlaysSchemeAndFollowIt) {
    MoreMenu& menu = makeMenu();
    menu.rebuild();
    // Reads the schemes anew at each call, the menu's own first. findChildren() searches all
    // levels below it, so nested submenus count as well.
    const auto schemes = [&] {
        QList<ColorScheme> found{SchemePalette::schemeOf(menu.menu())};
        for (const QMenu* submenu : menu.menu()->findChildren<QMenu*>()) {
            found.append(SchemePalette::schemeOf(submenu));
        }
        return found;
    };
    // With the main menu alone the comparisons below would say nothing about submenus.
    ASSERT_GT(schemes().size(), 1);
    // The expected list repeats one scheme to the same length, so a single menu that differs fails
    // the check.
    EXPECT_EQ(schemes(), QList<ColorScheme>(schemes().size(), ColorScheme::dark));
    // The scheme is applied to the window only; the menus have to pick it up from there.
    SchemePalette::apply(&window, ColorScheme::light);
    EXPECT_EQ(schemes(), QList<ColorScheme>(schemes().size(), ColorScheme::light));
}

TEST_F(MoreMenuTest, ItsSectionsListTheSessionAndAppEntriesInOrder) {
    MoreMenu& menu = makeMenu();
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("More options"));
    // A press opens the menu, filled as it is about to show.
    menu.click();
    ASSERT_TRUE(menu.menu()->isVisible());
    EXPECT_EQ(
        entries(*menu.menu()),
        (QStringList{QStringLiteral("-Session"), QStringLiteral("Answer text size"), QStringLiteral("Theme"),
                     QStringLiteral("Overlay opacity \u00B7 80%"),
                     QStringLiteral("Language \u00B7 English (United States)"), QStringLiteral("Auto Answer"),
                     QStringLiteral("Show transcript*"), QStringLiteral("Answer preferences"),
                     QStringLiteral("-App"), QStringLiteral("Open TalkZaffo window"),
                     QStringLiteral("Hide from screen sharing*"), QStringLiteral("Zoom \u00B7 100%"),
                     QStringLiteral("Global shortcuts*")}));
    EXPECT_EQ(shown(menu, {QStringLiteral("Language \u00B7 English (United States)")}),
              (QStringList{QStringLiteral("English (United States)*"),
                           QStringLiteral("German (Germany) (downloads on first use)")}));
    saveWindow(*menu.menu(), QStringLiteral("more-menu"));
    saveWindow(*find(menu, {QStringLiteral("Language \u00B7 English (United States)")})->menu(),
               QStringLiteral("more-menu-language"));
    EXPECT_EQ(shown(menu, {QStringLiteral("Answer preferences")}),
              (QStringList{QStringLiteral("Format"), QStringLiteral("Length"), QStringLiteral("Tone"),
                           QStringLiteral("Use STAR for experience questions")}));
    menu.menu()->hide();
}

TEST_F(MoreMenuTest, TheSectionHeadersLeaveRoomAroundTheirTitles) {
    MoreMenu& menu = makeMenu();
    menu.click();
    QMenu& shownMenu = *menu.menu();
    ASSERT_TRUE(shownMenu.isVisible());
    // The menu gets its final size before it is drawn, so the action geometry read below matches
    // the picture.
    shownMenu.adjustSize();
    const QImage drawn = renderWidget(shownMenu);
    // Action geometry is in logical units and the picture in device pixels: at a ratio of 2, a
    // header starting at 10 starts in pixel row 20.
    const qreal ratio = drawn.devicePixelRatio();
    // One pixel near the middle stands for the background; the ink of each title is measured
    // against it.
    const QColor background = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2 - 1);
    const QFontMetrics font(shownMenu.font());
    int sections = 0;
    for (QAction* action : shownMenu.actions()) {
        if (!action->isSeparator() || action->text().isEmpty()) {
            continue;
        }
        ++sections;
        SCOPED_TRACE(action->text().toStdString());
        const QRect header = shownMenu.actionGeometry(action);
        // The title's ink: the rows of the header, across the title, that hold text.
        const int left = int(header.left() * ratio);
        // Half the title's width is scanned from the header's left edge: with a header at 0, a
        // title 60 wide and a ratio of 2, that is columns 0 to 60.
        const int right = int((header.left() + font.horizontalAdvance(action->text()) / 2) * ratio);
        int top = -1;
        int bottom = -1;
        // The scan starts 4 units above the header and ends 4 below it, so a title that spills out
        // of its row is noticed and fails the bounds below.
        for (int y = int((header.top() - 4) * ratio); y < int((header.bottom() + 5) * ratio); ++y) {
            for (int x = left; x <= right; ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Lightness runs from 0 to 255. Over a background of 40, a pixel of 101 counts as
                // ink and one of 100 does not; taking the absolute difference makes this work for
                // light and dark text alike.
                if (std::abs(pixel.lightness() - background.lightness()) > 60) {
                    // The first row with ink sets the top once, while the bottom moves on with
                    // each later row.
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }
        // Without ink both values stay -1, and the check of the bottom would pass on nothing.
        ASSERT_GE(top, 0);
        // Two pixels (at the screen's scale) stay clear above and below the title, inside its own row.
        EXPECT_GE(top, int((header.top() + 2) * ratio)) << header.top();
        // QRect::bottom() is the last row inside the header. For rows 10 to 33 at a ratio of 1,
        // the ink has to lie within rows 12 to 31.
        EXPECT_LE(bottom, int((header.bottom() - 2) * ratio)) << header.bottom();
    }
    // Makes sure that the loop measured both headers and did not skip them.
    EXPECT_EQ(sections, 2);
    shownMenu.hide();
}

TEST_F(MoreMenuTest, ChoicesCheckTheCurrentValueAndChooseANewOne) {
    MoreMenu& menu = makeMenu();
    struct Case {
        QStringList path;
        QStringList before;
        std::function<bool()> chosen;
    };
    const QString preferences = QStringLiteral("Answer preferences");
    // The cases run in order on one menu and one session, so each `before` must hold after the
    // cases above it. The text size index counts from 0, which makes "Large" 2.
    const std::vector<Case> cases{
        {{QStringLiteral("Answer text size"), QStringLiteral("Large")},
         {QStringLiteral("Small"), QStringLiteral("Medium*"), QStringLiteral("Large"),
          QStringLiteral("Extra large")},
         [this] { return settings.fontSizeIndex() == 2; }},
        {{QStringLiteral("Theme"), QStringLiteral("Auto")},
         {QStringLiteral("Auto"), QStringLiteral("Light"), QStringLiteral("Dark*")},
         [this] { return settings.overlayTheme() == velmo::core::ThemeChoice::system; }},
        {{preferences, QStringLiteral("Format"), QStringLiteral("Full script")},
         {QStringLiteral("Bullet points*"), QStringLiteral("Script + bullets"),
          QStringLiteral("Full script")},
         [this] { return live->state().session().answerFormat == velmo::core::AnswerFormat::script; }},
        {{preferences, QStringLiteral("Length"), QStringLiteral("Detailed")},
         {QStringLiteral("Brief"), QStringLiteral("Balanced*"), QStringLiteral("Detailed")},
         [this] { return live->state().session().answerLength == velmo::core::AnswerLength::detailed; }},
        {{preferences, QStringLiteral("Tone"), QStringLiteral("Casual")},
         {QStringLiteral("Formal*"), QStringLiteral("Casual"), QStringLiteral("Simple")},
         [this] { return live->state().session().answerTone == velmo::core::AnswerTone::casual; }},
        {{QStringLiteral("Language \u00B7 English (United States)"),
          QStringLiteral("German (Germany) (downloads on first use)")},
         {QStringLiteral("English (United States)*"),
          QStringLiteral("German (Germany) (downloads on first use)")},
         [this] { return live->state().session().languageIdentifier == QStringLiteral("de-DE"); }},
    };
    // Puts the session into the state that the starred answer preferences in the cases expect.
    live->updateSession([](velmo::core::Session& session) {
        session.answerFormat = velmo::core::AnswerFormat::bullets;
        session.answerLength = velmo::core::AnswerLength::balanced;
        session.answerTone = velmo::core::AnswerTone::formal;
    });
    const auto defaultLength = settings.defaultAnswerLength();
    for (const Case& c : cases) {
        // Dropping the last title leaves the submenu that holds the choice: {"Theme", "Auto"}
        // becomes {"Theme"}.
        const QStringList parent = c.path.first(c.path.size() - 1);
        EXPECT_EQ(shown(menu, parent), c.before) << c.path.join(u'/').toStdString();
        choose(menu, c.path);
        time.runPending();
        EXPECT_TRUE(c.chosen()) << c.path.join(u'/').toStdString();
        // The expected list is the old one with the star moved: choosing "Large" turns "Medium*"
        // into "Medium" and "Large" into "Large*".
        QStringList after = c.before;
        for (QString& title : after) {
            title.remove(u'*');
            if (title == c.path.last()) {
                title += u'*';
            }
        }
        // Choosing German renames the parent entry itself, so its old title would no longer be
        // found.
        const QStringList reopened =
            c.path.first() == QStringLiteral("Language \u00B7 English (United States)")
                ? shown(menu, {QStringLiteral("Language \u00B7 German (Germany)")})
                : shown(menu, parent);
        EXPECT_EQ(reopened, after) << c.path.join(u'/').toStdString();
    }
    // The session's own answer settings are stored with it; the defaults stay.
    EXPECT_EQ(database->session(live->state().session().id).value()->answerFormat,
              velmo::core::AnswerFormat::script);
    // Choosing "Detailed" changed the length for this session only.
    EXPECT_EQ(settings.defaultAnswerLength(), defaultLength);
}

TEST_F(MoreMenuTest, TogglesShowTheirStateAndFlipIt) {
    MoreMenu& menu = makeMenu();
    struct Case {
        QStringList path;
        std::function<bool()> read;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("Auto Answer")}, [this] { return settings.autoAnswer(); }},
        {{QStringLiteral("Show transcript")}, [this] { return settings.isTranscriptVisible(); }},
        {{QStringLiteral("Global shortcuts")}, [this] { return settings.globalShortcutsEnabled(); }},
        {{QStringLiteral("Answer preferences"), QStringLiteral("Use STAR for experience questions")},
         [this] { return live->state().session().useSTAR; }},
    };
    for (const Case& c : cases) {
        // Two rounds check both states of each toggle and leave it as it was found.
        for (int round = 0; round < 2; ++round) {
            // The starting state is read, not assumed, so the loop does not depend on the
            // defaults.
            const bool before = c.read();
            EXPECT_EQ(find(menu, c.path)->isChecked(), before) << c.path.join(u'/').toStdString();
            choose(menu, c.path);
            EXPECT_EQ(c.read(), !before) << c.path.join(u'/').toStdString();
        }
    }
    // Automatic answers go through the session, which also switches its status.
    choose(menu, {QStringLiteral("Auto Answer")});
    // The loop ended with automatic answers off again, so this one choice turns them on.
    EXPECT_TRUE(settings.autoAnswer());
    EXPECT_NE(live->state().autoAnswer(), velmo::core::AutoAnswerStatus::off);
}

TEST_F(MoreMenuTest, OpacityAndZoomStepWithinTheirBoundsAndReset) {
    MoreMenu& menu = makeMenu();
    struct Case {
        std::function<void()> set;
        QString submenu;
        QStringList enabled;
    };
    // Collects the titles that can be chosen. The submenu is looked up by a title containing the
    // value, so this also checks that the title follows the setting.
    const auto isOn = [&](const QString& submenu) {
        QStringList on;
        for (const QAction* action : find(menu, {submenu})->menu()->actions()) {
            if (action->isEnabled()) {
                on << action->text();
            }
        }
        return on;
    };
    // Each case sets a value at one end of its range, where the step beyond it must be missing
    // from the enabled entries: at 100% only "More transparent" and the reset remain.
    const std::vector<Case> cases{
        {[this] { settings.setOverlayOpacity(100); },
         QStringLiteral("Overlay opacity \u00B7 100%"),
         {QStringLiteral("More transparent"), QStringLiteral("Reset to 80%")}},
        {[this] { settings.setOverlayOpacity(20); },
         QStringLiteral("Overlay opacity \u00B7 20%"),
         {QStringLiteral("More opaque"), QStringLiteral("Reset to 80%")}},
        {[this] { settings.setZoom(1.6); },
         QStringLiteral("Zoom \u00B7 160%"),
         {QStringLiteral("Zoom out"), QStringLiteral("Actual size")}},
        {[this] { settings.setZoom(0.7); },
         QStringLiteral("Zoom \u00B7 70%"),
         {QStringLiteral("Zoom in"), QStringLiteral("Actual size")}},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(isOn(c.submenu), c.enabled) << c.submenu.toStdString();
    }
    // From the middle, opacity moves in steps of 10: 50, 60, 50, 40, then back to 80. Each path
    // names the value the step before should have left.
    settings.setOverlayOpacity(50);
    choose(menu, {QStringLiteral("Overlay opacity \u00B7 50%"), QStringLiteral("More opaque")});
    EXPECT_EQ(settings.overlayOpacity(), 60);
    choose(menu, {QStringLiteral("Overlay opacity \u00B7 60%"), QStringLiteral("More transparent")});
    choose(menu, {QStringLiteral("Overlay opacity \u00B7 50%"), QStringLiteral("More transparent")});
    EXPECT_EQ(settings.overlayOpacity(), 40);
    choose(menu, {QStringLiteral("Overlay opacity \u00B7 40%"), QStringLiteral("Reset to 80%")});
    EXPECT_EQ(settings.overlayOpacity(), 80);
    settings.setZoom(1.0);
    choose(menu, {QStringLiteral("Zoom \u00B7 100%"), QStringLiteral("Zoom in")});
    // Zoom moves in steps of 0.1, which binary floating point cannot hold exactly, hence the
    // comparison with a tolerance.
    EXPECT_DOUBLE_EQ(settings.zoom(), 1.1);
    choose(menu, {QStringLiteral("Zoom \u00B7 110%"), QStringLiteral("Actual size")});
    EXPECT_DOUBLE_EQ(settings.zoom(), 1.0);
    choose(menu, {QStringLiteral("Zoom \u00B7 100%"), QStringLiteral("Zoom out")});
    EXPECT_DOUBLE_EQ(settings.zoom(), 0.9);
}

TEST_F(MoreMenuTest, TheAppEntriesCallBackAndScreenSharingOnlyShowsThePreference) {
    MoreMenu& single = makeMenu(1);
    // With one screen there is nowhere to move to, and the entry is left out instead of being
    // disabled.
    EXPECT_EQ(find(single, {QStringLiteral("Move to next screen")}), nullptr);
    choose(single, {QStringLiteral("Open TalkZaffo window")});
    EXPECT_EQ(mainWindowOpened, 1);

    // Both values are tried, so a check mark that is fixed either way fails.
    for (const bool hidden : {true, false}) {
        settings.setHideFromScreenShare(hidden);
        QAction* sharing = find(single, {QStringLiteral("Hide from screen sharing")});
        ASSERT_NE(sharing, nullptr);
        EXPECT_EQ(sharing->isChecked(), hidden);
        EXPECT_FALSE(sharing->isEnabled());
        EXPECT_EQ(sharing->toolTip(),
                  QStringLiteral("Hiding windows from screen sharing is not available on this system."));
        sharing->trigger();
        // Triggering the disabled entry must leave the preference as it was set above.
        EXPECT_EQ(settings.hideFromScreenShare(), hidden);
    }
    single.menu()->hide();

    // A second menu in the same window, over a context that reports two screens; its callbacks use
    // the same counters.
    MoreMenu& twoScreens = makeMenu(2);
    choose(twoScreens, {QStringLiteral("Move to next screen")});
    EXPECT_EQ(movedToNextScreen, 1);
}

} // namespace
