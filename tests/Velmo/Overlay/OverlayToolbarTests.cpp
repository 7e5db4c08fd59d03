/*
 * Drives the overlay's toolbar as a user would, by clicks and mouse events, and reads back the
 * session state, the look, the layout and the accessible names that follow. The bar tests build it
 * through one helper over the fixture's live session; after an action that starts capture or an
 * answer, they run the fake clock's pending work before looking. Actions that leave the session,
 * ending it and taking the typing focus, are swapped for counters. The source button and the clock
 * are also tested alone, with values pushed straight in, so each threshold and rounding rule can
 * be met exactly.
 */
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PlainToolTip.h"
#include "Components/ProgressSpinner.h"
#include "Components/ShortcutChip.h"
#include "Components/StatusDot.h"
#include "Components/Theme.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/ListeningPulseButton.h"
#include "Overlay/MicrophoneMenu.h"
#include "Overlay/MoreMenu.h"
#include "Overlay/MoveHandle.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/SessionClock.h"
#include "Overlay/SourceButton.h"
#include "OverlayPieceFixture.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AudioCaptureError;
using velmo::core::AudioSourceState;
using velmo::test::colorsNear;
using velmo::test::renderWidget;
using velmo::test::ScriptedScreenCapturer;

namespace {

// GoogleTest makes a new fixture object for each test, so both counters start at zero and no click
// carries over from one test to the next.
class OverlayToolbarTest : public velmo::test::OverlayPieceFixture {
protected:
    // The lambdas hold this and count the two host actions instead of performing them. The bar is
    // given the context and the device list that belong to this fixture, so a test should use it
    // only within its own body.
    OverlayToolbar& makeBar() {
        OverlayContext& hosted =
            contextWith({.endSession = [this] { ++ended; }}, {.focusForTyping = [this] { ++focused; }});
        return place<OverlayToolbar>(*live, hosted, devices);
    }

    // The list's source answers with no devices, so results do not depend on the microphones of
    // the machine that runs the tests.
    InputDeviceList devices{[] { return std::vector<velmo::core::AudioInputDevice>{}; }};
    int ended = 0;
    // Goes up when opening the chat asks for the keyboard; closing the chat must leave it alone.
    int focused = 0;
};

// The colour the dot is painted in, read at its centre.
QColor dotColor(StatusDot& dot) {
    // The centre is taken from the image's own size, not the widget's, since a rendered image can
    // have more pixels than the widget has units.
    const QImage image = renderWidget(dot);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Puts one button through every row in turn, so a row also proves that the look of the state
// before it is gone: the pulse of a starting source, for instance, has to stop once it is on.
TEST(SourceButtonTest, TheIndicatorAndLookFollowTheSourcesState) {
    QWidget window;
    SchemePalette::apply(&window, ColorScheme::dark);
    // Declared after its parent, so it is destroyed first. In the other order the window would try
    // to delete a child that lives on the stack.
    SourceButton button(QStringLiteral("your microphone"), &window);
    const QColor secondary = Theme::secondary().resolved(ColorScheme::dark);
    struct Case {
        AudioSourceState state;
        float level;
        // Empty means that no dot may exist; the loop takes such a row as the failed state and
        // expects the danger style with it.
        std::optional<QColor> dot;
        bool pulsing;
        QString tooltip;
    };
    // The two rows for a source that is on sit on either side of the level limit: 0.004 still
    // gives the faded dot, 0.0041 the full colour, so the level has to be above 0.004 and not
    // merely reach it.
    const std::vector<Case> cases{
        {AudioSourceState::off(), 0, withOpacity(secondary, 0.5), false,
         QStringLiteral("Start listening to your microphone.")},
        {AudioSourceState::starting(), 0, Theme::warning(), true,
         QStringLiteral("Starting your microphone\u2026")},
        {AudioSourceState::on(), 0.004f, withOpacity(Theme::live(), 0.55), false,
         QStringLiteral("Stop listening to your microphone.")},
        {AudioSourceState::on(), 0.0041f, Theme::live(), false,
         QStringLiteral("Stop listening to your microphone.")},
        {AudioSourceState::failed(QStringLiteral("Opening the microphone failed (status -2)")), 0,
         std::nullopt, false, QStringLiteral("Opening the microphone failed (status -2)")},
    };
    for (const Case& c : cases) {
        button.setSource(QStringLiteral("mic.fill"), c.state, c.level);
        EXPECT_EQ(button.accessibleName(), c.tooltip);
        // The accessible name is the bare text, while the tooltip is that text passed through
        // plainToolTip, so the two are compared in different forms.
        EXPECT_EQ(button.toolTip(), plainToolTip(c.tooltip));
        const bool failed = !c.dot.has_value();
        EXPECT_EQ(button.buttonStyle().kind(),
                  failed ? GlassButtonStyle::Kind::danger : GlassButtonStyle::Kind::quiet);
        // An assertion rather than an expectation, because the lines after it dereference the dot.
        ASSERT_EQ(button.dot() == nullptr, failed) << c.tooltip.toStdString();
        if (!failed) {
            EXPECT_EQ(button.dot()->isPulsing(), c.pulsing);
            // Drawn over the window's background.
            const QColor expected = velmo::test::composed(*c.dot, window.palette().color(QPalette::Window));
            // The tolerance of 3 leaves room for rounding when a translucent colour is blended
            // with the background.
            EXPECT_TRUE(colorsNear(dotColor(*button.dot()), expected, 3))
                << c.tooltip.toStdString() << " "
                << dotColor(*button.dot()).name(QColor::HexArgb).toStdString();
        }
    }
    // The failed look carries the white warning triangle at the symbol's corner.
    button.resize(button.sizeHint());
    // Relies on the failed row being the last in the table, as the button still has that state
    // here. A row added after it would change what is drawn.
    const QImage failed = renderWidget(button);
    EXPECT_GT(velmo::test::countOf(failed, [](const QColor& c) { return colorsNear(c, Qt::white, 8); }), 10);
}

// Takes the microphone through on, off and failed in one session. The state is read after the
// pending work has run, because a click only starts the change.
TEST_F(OverlayToolbarTest, SourceButtonsFollowTheSessionAndAFailedMicrophoneShowsItsMessage) {
    OverlayToolbar& bar = makeBar();
    EXPECT_EQ(bar.systemAudioButton()->symbol(), QStringLiteral("laptopcomputer"));
    EXPECT_EQ(bar.microphoneButton()->symbol(), QStringLiteral("mic.slash"));
    bar.microphoneButton()->click();
    time.runPending();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    EXPECT_EQ(bar.microphoneButton()->symbol(), QStringLiteral("mic.fill"));
    EXPECT_EQ(bar.microphoneButton()->accessibleName(), QStringLiteral("Stop listening to your microphone."));
    save(QStringLiteral("toolbar-listening"));
    bar.microphoneButton()->click();
    time.runPending();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());

    // Set while the source is off, so the next start is the one that meets the failure.
    backend->microphoneFailure = AudioCaptureError{QStringLiteral("Opening the microphone"), -2};
    bar.microphoneButton()->click();
    time.runPending();
    // Has to stop the test on a mismatch: the error text is dereferenced below and is there only
    // for a failure.
    ASSERT_EQ(live->state().microphone().kind(), AudioSourceState::Kind::failed);
    EXPECT_EQ(bar.microphoneButton()->symbol(), QStringLiteral("mic.slash"));
    EXPECT_EQ(bar.microphoneButton()->buttonStyle().kind(), GlassButtonStyle::Kind::danger);
    EXPECT_EQ(bar.microphoneButton()->accessibleName(), *live->state().microphone().errorText());
    save(QStringLiteral("toolbar-microphone-failed"));

    // The microphone is still failed at this point, so this also shows that one source can start
    // while the other is in error.
    bar.systemAudioButton()->click();
    time.runPending();
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
    EXPECT_EQ(bar.systemAudioButton()->accessibleName(), QStringLiteral("Stop listening to system audio."));
}

// Follows each button to its effect on the session. The steps share one session, so their order
// matters: the chat is closed again before the overlay is hidden.
TEST_F(OverlayToolbarTest, AnswerScreenshotAndChatCallTheSession) {
    OverlayToolbar& bar = makeBar();
    say(QStringLiteral("What would you do differently?"));
    bar.answerButton()->click();
    time.runPending();
    EXPECT_TRUE(live->state().isGenerating());
    // Answer stays pressable while an answer runs.
    EXPECT_TRUE(bar.answerButton()->isEnabled());

    // isVisibleTo asks whether the spinner would show if the bar did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(bar.screenshotSpinner()->isVisibleTo(&bar));
    bar.screenshotButton()->click();
    time.runPending();
    EXPECT_EQ(capturer->captures(), 1);
    // The scripted capture stays open until the test calls succeed, which gives a steady moment to
    // check the busy look: button disabled, spinner shown.
    EXPECT_FALSE(bar.screenshotButton()->isEnabled());
    EXPECT_TRUE(bar.screenshotSpinner()->isVisibleTo(&bar));
    save(QStringLiteral("toolbar-capturing"));
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("a question on screen")));
    time.runPending();
    EXPECT_TRUE(bar.screenshotButton()->isEnabled());
    EXPECT_FALSE(bar.screenshotSpinner()->isVisibleTo(&bar));

    EXPECT_EQ(bar.chatButton()->buttonStyle().kind(), GlassButtonStyle::Kind::dashed);
    // No pending work is run here: the chat state, the focus request and the button's style have
    // to change within the click itself.
    bar.chatButton()->click();
    EXPECT_TRUE(live->state().isChatOpen());
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(bar.chatButton()->buttonStyle().kind(), GlassButtonStyle::Kind::filled);
    save(QStringLiteral("toolbar-chat-open"));
    bar.chatButton()->click();
    EXPECT_FALSE(live->state().isChatOpen());
    // Still 1 after the second click, so only opening the chat asks for the typing focus.
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(bar.chatButton()->buttonStyle().kind(), GlassButtonStyle::Kind::dashed);

    bar.hideButton()->click();
    EXPECT_TRUE(live->state().isHidden());
    bar.endButton()->click();
    EXPECT_EQ(ended, 1);
}

// Compares help texts with their shortcuts spelled out, so a changed key binding or wording has to
// be changed here as well.
TEST_F(OverlayToolbarTest, EveryChipAndHelpTextNamesTheLinuxKeys) {
    OverlayToolbar& bar = makeBar();
    save(QStringLiteral("toolbar"));
    save(QStringLiteral("toolbar"), ColorScheme::light);
    EXPECT_EQ(bar.width(), 830);
    struct Case {
        QWidget* control;
        QString help;
    };
    const std::vector<Case> cases{
        {bar.answerButton(), QStringLiteral("Answer the latest question (Ctrl+Alt+\u21B5)")},
        {bar.screenshotButton(),
         QStringLiteral("Capture the screen and answer what is on it (Ctrl+Alt+Shift+\u21B5)")},
        {bar.chatButton(), QStringLiteral("Type a question (Ctrl+Alt+Shift+Space)")},
        {bar.hideButton(), QStringLiteral("Hide (Ctrl+Alt+H)")},
        {bar.moveHandle(),
         QStringLiteral("Drag to move, click to choose a position (Ctrl+Alt+Shift + arrow keys)")},
        {bar.endButton(), QStringLiteral("End this session")},
        {bar.moreMenu(), QStringLiteral("More")},
        {bar.clock(), QStringLiteral("Session time")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->toolTip(), plainToolTip(c.help));
    }
    // U+2318 is the Command key's sign on Apple keyboards. The search goes through all descendants
    // of the bar, so it also reaches widgets that the table leaves out.
    for (const QWidget* widget : bar.findChildren<QWidget*>()) {
        EXPECT_FALSE(widget->toolTip().contains(QChar(0x2318))) << widget->toolTip().toStdString();
    }
}

// Walks the controls from left to right and keeps the right edge of the last visible one. The next
// must start no further left, which catches overlaps as well as a wrong order.
TEST_F(OverlayToolbarTest, EveryControlGetsItsFullSizeInsideTheBar) {
    OverlayToolbar& bar = makeBar();
    // Listed in the order they stand in the bar; a control listed out of place would fail the
    // check on its left edge.
    const QList<QWidget*> controls{bar.showTranscriptButton(),
                                   bar.systemAudioButton(),
                                   bar.microphoneButton(),
                                   bar.microphoneMenu(),
                                   bar.answerButton(),
                                   bar.screenshotButton(),
                                   bar.chatButton(),
                                   bar.moveHandle(),
                                   bar.hideButton(),
                                   bar.clock(),
                                   bar.moreMenu(),
                                   bar.endButton()};
    // The widest the bar gets: the transcript's button shown and a clock past ten hours; the
    // zoom scales the whole bar.
    time.advance(36125);
    for (const double zoom : {1.0, 1.6}) {
        settings.setZoom(zoom);
        for (const bool transcriptVisible : {true, false}) {
            settings.setTranscriptVisible(transcriptVisible);
            layOut();
            // The width depends on the zoom alone, 830 at 1.0 and 1328 at 1.6, whether or not the
            // transcript's button is shown.
            EXPECT_EQ(bar.width(), qRound(830 * zoom));
            if (zoom == 1.0) {
                save(transcriptVisible ? QStringLiteral("toolbar-long-clock")
                                       : QStringLiteral("toolbar-widest"));
            }
            int right = 0;
            for (QWidget* control : controls) {
                // A hidden control has no place in the row, so it must neither be measured nor
                // move the edge along.
                if (!control->isVisibleTo(&bar)) {
                    continue;
                }
                const QRect frame(control->mapTo(&bar, QPoint()), control->size());
                EXPECT_GE(frame.width(), control->sizeHint().width())
                    << control->accessibleName().toStdString();
                EXPECT_GE(frame.left(), right) << control->accessibleName().toStdString();
                right = frame.right();
            }
            // A margin that grows with the zoom stays free at the end: 6 at 1.0, and 9.6 rounded
            // to 10 at 1.6, where the last control may reach 1318 at most.
            EXPECT_LE(right, bar.width() - qRound(6 * zoom));
        }
    }
    // The loop leaves the zoom at 1.6, so the handle's 26 by 30 becomes 41.6 by 48, rounded to 42
    // by 48.
    EXPECT_EQ(bar.moveHandle()->size(), QSize(42, 48));
}

// The setting is the one source of truth: changing it shows the button, and the button's click
// writes it back, which hides the button again.
TEST_F(OverlayToolbarTest, TheShowTranscriptButtonLeadsTheBarWhileTheTranscriptIsHidden) {
    OverlayToolbar& bar = makeBar();
    EXPECT_FALSE(bar.showTranscriptButton()->isVisibleTo(&bar));
    settings.setTranscriptVisible(false);
    layOut();
    ASSERT_TRUE(bar.showTranscriptButton()->isVisibleTo(&bar));
    EXPECT_LT(bar.showTranscriptButton()->x(), bar.systemAudioButton()->x());
    EXPECT_EQ(bar.showTranscriptButton()->accessibleName(), QStringLiteral("Show transcript"));
    save(QStringLiteral("toolbar-transcript-hidden"));
    bar.showTranscriptButton()->click();
    EXPECT_TRUE(settings.isTranscriptVisible());
    EXPECT_FALSE(bar.showTranscriptButton()->isVisibleTo(&bar));
}

// A press that stays within a short distance opens the position picker; one that goes further
// reports a drag and leaves the picker closed.
TEST_F(OverlayToolbarTest, TheHandleTellsATapFromADragInScreenCoordinates) {
    OverlayToolbar& bar = makeBar();
    MoveHandle* handle = bar.moveHandle();
    QList<QPointF> dragged;
    QList<QPointF> ended;
    QObject::connect(&bar, &OverlayToolbar::moveDragged, [&](QPointF t) { dragged << t; });
    QObject::connect(&bar, &OverlayToolbar::moveDragEnded, [&](QPointF t) { ended << t; });
    // The pointer's place in the handle never changes: the overlay moves with it, and only the
    // screen position tells how far it went.
    const auto gesture = [handle](const QList<QPointF>& path) {
        const QPointF local(10, 10);
        const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            // Follows Qt's convention for mouse events: a move names no button of its own but
            // lists the held ones, and a release no longer lists the button that went up.
            QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &event);
        };
        const QPointF start(500, 300);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (const QPointF& step : path) {
            // Each step is an offset from the press, not from the step before, the same measure
            // the bar's signals are expected to report.
            send(QEvent::MouseMove, start + step, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, start + (path.isEmpty() ? QPointF() : path.last()), Qt::LeftButton,
             Qt::NoButton);
    };
    // The last point is about 5.75 from the press (3 and 4.9 squared add up to 33.01) and still
    // counts as a tap. Adding the two axes would give 7.9, so the limit is not on their sum.
    gesture({QPointF(3, 0), QPointF(5, 0), QPointF(3, 4.9)});
    EXPECT_TRUE(live->state().isPickingPosition());
    EXPECT_TRUE(dragged.isEmpty());
    EXPECT_TRUE(ended.isEmpty());

    // Cleared first, so that the check below shows the drag did not open the picker.
    live->setPickingPosition(false);
    gesture({QPointF(4, 0), QPointF(6, 0), QPointF(40, -20)});
    EXPECT_FALSE(live->state().isPickingPosition());
    // The step at 4 is left out because it is under the limit. The step at 6 starts the drag and
    // is reported in full, measured from the press and not from where the limit was crossed.
    EXPECT_EQ(dragged, (QList<QPointF>{QPointF(6, 0), QPointF(40, -20)}));
    EXPECT_EQ(ended, QList<QPointF>{QPointF(40, -20)});
    EXPECT_EQ(handle->accessibleName(), QStringLiteral("Move overlay"));
    EXPECT_EQ(handle->size(), QSize(26, 30));
}

TEST(SessionClockTest, ShowsTheElapsedTimeRoundedToWholeSeconds) {
    SessionClock clock;
    // Seconds are rounded before they are split: 3599.6 becomes 3600 and reads 1:00:00, not 59:60.
    // Negative times are held at zero, hours appear from 3600 on, and 36125 is 10 hours, 2 minutes
    // and 5 seconds.
    const std::vector<std::pair<double, QString>> cases{
        {-4, QStringLiteral("0:00")},        {0, QStringLiteral("0:00")},
        {59.4, QStringLiteral("0:59")},      {3599.4, QStringLiteral("59:59")},
        {3599.6, QStringLiteral("1:00:00")}, {36125, QStringLiteral("10:02:05")},
    };
    for (const auto& [seconds, text] : cases) {
        clock.setElapsed(seconds);
        EXPECT_EQ(clock.text(), text) << seconds;
        EXPECT_EQ(clock.accessibleName(), QStringLiteral("Session time ") + text);
    }
}

// Moving the fake clock is enough: the text follows without a click or a layout pass, 65 seconds
// giving 1:05.
TEST_F(OverlayToolbarTest, TheClockAdvancesWithTheSession) {
    OverlayToolbar& bar = makeBar();
    EXPECT_EQ(bar.clock()->text(), QStringLiteral("0:00"));
    time.advance(65);
    EXPECT_EQ(bar.clock()->text(), QStringLiteral("1:05"));
}

} // namespace
