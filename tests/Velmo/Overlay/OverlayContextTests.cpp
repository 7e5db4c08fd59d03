/*
 * Checks the context through which the overlay's pieces act on the rest of the program. Commands
 * go out to hooks supplied by the host and the window, the user's choices go into the preferences,
 * and a zoom change comes back as a signal with new metrics. Each test has its own in-memory
 * preferences, created before the context that refers to them.
 */
#include "Overlay/OverlayContext.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Settings/OverlayTuning.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AppSettings;
using velmo::core::OverlayAnchor;
using velmo::core::ThemeChoice;

namespace {

// The host is empty and setWindow() is never called, so every command here has no hook to reach.
// The queries fall back to one screen and no languages.
TEST(OverlayContextTest, WithoutHooksEveryCommandIsHarmlessAndThereIsOneScreen) {
    AppSettings settings(std::make_shared<velmo::core::InMemoryStore>());
    OverlayContext context(settings, {});
    context.endSession();
    context.openMainWindow();
    context.moveToNextScreen();
    context.focusForTyping();
    context.setDragging(true);
    context.updateInteractiveRects({QRectF(0, 0, 10, 10)});
    EXPECT_EQ(context.screenCount(), 1);
    EXPECT_TRUE(context.languages().isEmpty());
}

TEST(OverlayContextTest, CommandsReachTheHostAndTheWindow) {
    AppSettings settings(std::make_shared<velmo::core::InMemoryStore>());
    QStringList log;
    const QList<LanguageOption> languages{{"en-US", "English (United States)", true}};
    OverlayContext context(settings, {.endSession = [&] { log << "end"; },
                                      .openMainWindow = [&] { log << "open"; },
                                      .moveToNextScreen = [&] { log << "next screen"; },
                                      .languages = [&] { return languages; }});
    // The window's hooks are set after construction, separately from the host's, and both write to
    // the same log, so the comparison below also proves the order of the calls.
    context.setWindow(
        {.screenCount = [] { return 3; },
         .focusForTyping = [&] { log << "focus"; },
         .setDragging = [&](bool on) { log << (on ? "drag" : "drop"); },
         .updateInteractiveRects =
             [&](const QList<QRectF>& rects) { log << QStringLiteral("%1 rects").arg(rects.size()); }});
    context.endSession();
    context.openMainWindow();
    context.moveToNextScreen();
    context.focusForTyping();
    context.setDragging(true);
    // Both values have to be passed on, as the hook logs "drag" for true and "drop" for false.
    context.setDragging(false);
    context.updateInteractiveRects({QRectF(0, 0, 1, 1), QRectF(2, 2, 1, 1)});
    EXPECT_EQ(log, (QStringList{"end", "open", "next screen", "focus", "drag", "drop", "2 rects"}));
    EXPECT_EQ(context.screenCount(), 3);
    EXPECT_EQ(context.languages(), languages);
}

TEST(OverlayContextTest, OneMetricsChangePerZoomChangeAndNoneForOtherPreferences) {
    AppSettings settings(std::make_shared<velmo::core::InMemoryStore>());
    OverlayContext context(settings, {});
    int changes = 0;
    QObject::connect(&context, &OverlayContext::metricsChanged, [&] { ++changes; });
    // Opacity and font size do not enter the metrics, so listeners are not made to lay out again
    // for them.
    settings.setOverlayOpacity(50);
    settings.setFontSizeIndex(2);
    EXPECT_EQ(changes, 0);
    settings.setZoom(1.5);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(context.metrics().zoom(), 1.5);
    // Going from 1.5 back to 1.0 is a change like any other and signals once more.
    context.resetZoom();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(context.metrics(), Metrics(1.0));
}

TEST(OverlayContextTest, TheUsersChoicesAreStoredInThePreferences) {
    AppSettings settings(std::make_shared<velmo::core::InMemoryStore>());
    OverlayContext context(settings, {});
    // The results are read from the settings and not from the context, which proves that each
    // choice was written through.
    context.moveTo(OverlayAnchor::bottomLeft, 12, -30);
    EXPECT_EQ(settings.anchor(), OverlayAnchor::bottomLeft);
    EXPECT_DOUBLE_EQ(settings.offsetX(), 12);
    EXPECT_DOUBLE_EQ(settings.offsetY(), -30);
    context.resizeAnswer(420);
    EXPECT_DOUBLE_EQ(settings.answerHeight(), 420);
    context.showTranscript(false);
    EXPECT_FALSE(settings.isTranscriptVisible());
    context.minimiseTranscript(true);
    EXPECT_TRUE(settings.isTranscriptMinimized());
    context.chooseTheme(ThemeChoice::light);
    EXPECT_EQ(settings.overlayTheme(), ThemeChoice::light);
    // Only the direction is checked, so the size of a step can change without breaking this. The
    // fresh store starts at the default, which resetOpacity() has to restore exactly.
    context.adjustOpacity(-1);
    EXPECT_LT(settings.overlayOpacity(), velmo::core::OverlayTuning::defaultOpacity);
    context.resetOpacity();
    EXPECT_EQ(settings.overlayOpacity(), velmo::core::OverlayTuning::defaultOpacity);
    context.enableGlobalShortcuts(false);
    EXPECT_FALSE(settings.globalShortcutsEnabled());
}

} // namespace
