/*
 * Follows the overlay's status rows from session state to widgets. StatusRowList::rows turns the
 * state into an ordered list of plain row values, and StatusRowGroup keeps a widget for each of
 * them; the practice bar, the problem card and the hidden pill are also tested alone. Tests change
 * the state through LiveSessionProbe and process events before reading a group's rows, because the
 * group catches up in the event loop. Where a test asks whether a widget was deleted, it flushes
 * deferred deletes too. The fade test replaces the shared AnimationTiming and sets it back at its
 * end.
 */
#include "Components/AnimationTiming.h"
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/PieceFrames.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "LivePanelFixture.h"
#include "LiveSessionProbe.h"
#include "Overlay/HiddenButton.h"
#include "Overlay/PracticeBar.h"
#include "Overlay/PracticeBarContent.h"
#include "Overlay/ProblemCard.h"
#include "Overlay/StatusRow.h"
#include "Overlay/StatusRowGroup.h"
#include "Overlay/StatusRowList.h"
#include "Support/SentInput.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AudioSourceState;
using velmo::core::LiveSessionProbe;
using velmo::core::PracticeState;
using Kind = StatusRowList::Kind;

namespace {

class StatusRowTest : public velmo::test::LivePanelFixture {
protected:
    // Returns the session's own state by reference, so what a test sets here is what the groups
    // and pills built on `live` react to.
    velmo::core::LiveState& state() { return LiveSessionProbe::state(*live); }

    // Computes the rows afresh from the state on each call. No widget takes part, so no events
    // need to run first.
    QList<Kind> kinds() {
        QList<Kind> list;
        for (const auto& row : StatusRowList::rows(state())) {
            list.append(row.kind);
        }
        return list;
    }

    // Renders `widget` on a dark backdrop to the build folder, to be looked at.
    static void savePicture(QWidget& widget, const QString& name, velmo::app::ColorScheme scheme) {
        QWidget backdrop;
        // The backdrop gets its scheme before the widget joins it, so the widget enters a parent
        // that already has its colours.
        SchemePalette::apply(&backdrop, scheme);
        backdrop.setAutoFillBackground(true);
        widget.setParent(&backdrop);
        widget.adjustSize();
        // Leaves a margin of 20 on each side: 40 more in both directions, with the widget moved in
        // by 20.
        backdrop.resize(widget.size() + QSize(40, 40));
        widget.move(20, 20);
        const QImage image = velmo::test::renderWidget(backdrop);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("overlay-pictures"));
        QDir().mkpath(folder);
        image.save(folder + QLatin1Char('/') + name + (scheme == ColorScheme::dark ? "-dark" : "-light") +
                   ".png");
        // The backdrop lives on the stack and would delete the widget as its child on the way out,
        // although the caller owns it. Detaching it first also lets the same widget be pictured
        // again in the other scheme.
        widget.setParent(nullptr);
    }
};

TEST_F(StatusRowTest, ShowsTheRowsInTheirFixedOrderEachUnderItsCondition) {
    EXPECT_TRUE(kinds().isEmpty());

    // A problem outside practice mode shows nothing.
    state().setPracticeProblem(QStringLiteral("Reverse a list"));
    // Screen sharing, too, gives no row outside practice. Both values stay set, and their rows
    // appear below once a practice state is there.
    state().setIsSharingScreenWithInterviewer(true);
    EXPECT_TRUE(kinds().isEmpty());

    // Set in the reverse of the order expected below, which shows that the order comes from the
    // row list and not from the sequence of changes.
    state().setNotice(QStringLiteral("Copied"));
    state().setMicrophone(AudioSourceState::failed(QStringLiteral("No microphone")));
    state().setSystemAudio(AudioSourceState::failed(QStringLiteral("Tap refused")));
    state().setModelDownloadProgress(0.5);
    state().setPractice(PracticeState::coding);
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::practiceBar, Kind::sharingScreen, Kind::problem, Kind::download,
                                    Kind::systemAudio, Kind::microphone, Kind::notice}));

    // The indexes follow the order just checked: 1 is sharing, 4 the system audio, 5 the
    // microphone and 6 the notice.
    const auto rows = StatusRowList::rows(state());
    EXPECT_EQ(rows[1],
              (StatusRowList::Row{Kind::sharingScreen, "record.circle", "The interviewer can see your screen",
                                  StatusRowList::Tint::danger, QStringLiteral("Stop sharing")}));
    EXPECT_EQ(rows[4].text, "System audio: Tap refused");
    EXPECT_EQ(rows[4].action, QStringLiteral("Retry"));
    EXPECT_EQ(rows[5].text, "Microphone: No microphone");
    EXPECT_EQ(rows[5].symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(rows[6], (StatusRowList::Row{Kind::notice, "info.circle", "Copied",
                                           StatusRowList::Tint::secondary, std::nullopt}));
}

// Rounding would turn 0.999 into 100% while the download is still running; cutting gives 99%. In
// the same way 0.015 is 1.5 percent and reads as 1%.
TEST(StatusRowList, TruncatesTheDownloadPercentage) {
    const struct {
        double progress;
        const char* text;
    } cases[] = {{0.999, "Downloading the speech model\u2026 99%"},
                 {0, "Downloading the speech model\u2026 0%"},
                 {0.015, "Downloading the speech model\u2026 1%"},
                 {1, "Downloading the speech model\u2026 100%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatusRowList::downloadText(c.progress), QString::fromUtf8(c.text));
    }
}

TEST_F(StatusRowTest, TheGroupBuildsWorkingRowsAndFollowsTheSession) {
    StatusRowGroup group(*live, context);
    EXPECT_TRUE(group.rows().isEmpty());
    EXPECT_TRUE(group.isHidden());

    state().setMicrophone(AudioSourceState::failed(QStringLiteral("No microphone")));
    QCoreApplication::processEvents();
    // Ends the test here if there is no row, since front() needs a list that is not empty.
    ASSERT_EQ(group.rows().size(), 1);
    auto* row = qobject_cast<StatusRow*>(group.rows().front());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label()->text(), "Microphone: No microphone");
    ASSERT_NE(row->button(), nullptr);
    EXPECT_EQ(row->button()->text(), "Retry");

    // The row leaves as soon as the source no longer fails.
    state().setMicrophone(AudioSourceState::off());
    QCoreApplication::processEvents();
    EXPECT_TRUE(group.rows().isEmpty());

    state().setNotice(QStringLiteral("Screenshot attached"));
    QCoreApplication::processEvents();
    ASSERT_EQ(group.rows().size(), 1);
    // A notice has no action, unlike a failed source, and a row without an action has no button at
    // all, not a hidden one.
    EXPECT_EQ(qobject_cast<StatusRow*>(group.rows().front())->button(), nullptr);
    state().setNotice(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(group.rows().isEmpty());
}

// The group has to keep the widgets of rows that did not change. The scroll position stands for
// what a rebuilt card would lose: a new one starts at 0, so still finding 50 after each change
// shows that the card survived.
TEST_F(StatusRowTest, RowsThatStayTheSameOutliveChangesOfTheOthers) {
    QStringList lines;
    // Forty paragraphs are more than the card's body can show at once, so there is something to
    // scroll.
    for (int i = 1; i <= 40; ++i) {
        lines << QStringLiteral("Line %1 of a long problem statement.").arg(i);
    }
    state().setPractice(PracticeState::listening);
    state().setPracticeProblem(lines.join(QStringLiteral("\n\n")));
    state().setSystemAudio(AudioSourceState::failed(QStringLiteral("Tap refused")));
    StatusRowGroup group(*live, context);
    group.show();
    QCoreApplication::processEvents();
    ProblemCard* card = nullptr;
    for (QWidget* row : group.rows()) {
        // Keeps the first card found; later rows leave it as it is.
        card = card ? card : qobject_cast<ProblemCard*>(row);
    }
    ASSERT_NE(card, nullptr);
    // A QPointer turns null when its object is deleted, which is how the steps below tell a kept
    // widget from a replaced one.
    const QPointer<ProblemCard> kept = card;
    // Only the practice bar, the problem and the system audio have rows so far, and the system
    // audio's comes last.
    const QPointer<QWidget> source = group.rows().back();
    // The scroll range is known only after the card has been laid out. Setting 50 earlier would be
    // clamped to a smaller maximum.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return card->body()->verticalScrollBar()->maximum() > 50; }));
    card->body()->verticalScrollBar()->setValue(50);

    // A notice, a source change and a download's progress each rebuild the list around the card.
    const std::vector<std::function<void()>> changes = {
        [&] { state().setNotice(QStringLiteral("Screenshot attached")); },
        [&] { state().setMicrophone(AudioSourceState::failed(QStringLiteral("No microphone"))); },
        [&] { state().setModelDownloadProgress(0.4); },
        [&] { state().setModelDownloadProgress(0.5); },
    };
    // The first three steps each add a row: the notice at the end, the microphone before it and
    // the download above the system audio. The last step changes nothing but the progress of the
    // download row.
    for (std::size_t step = 0; step < changes.size(); ++step) {
        SCOPED_TRACE(step);
        changes[step]();
        QCoreApplication::processEvents();
        // processEvents can leave objects handed to deleteLater waiting, so they are flushed here;
        // otherwise a card already given up would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(kept.isNull());
        EXPECT_TRUE(group.rows().contains(kept.data()));
        EXPECT_EQ(kept->body()->verticalScrollBar()->value(), 50);
        EXPECT_FALSE(source.isNull());
    }
    // A new look builds the rows anew.
    settings.setOverlayOpacity(90);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(StatusRowTest, TheNoticeFadesInAndOutAndTakesNoClicksOnItsWayOut) {
    QWidget root;
    root.resize(900, 400);
    auto* group = new StatusRowGroup(*live, context, &root);
    PieceFrames frames(&root);
    root.show();
    // Lets pending updates run and then gathers anew the frames of the pieces that take clicks.
    const auto reported = [&] {
        QCoreApplication::processEvents();
        frames.refresh();
        return frames.frames();
    };

    // Instant: the notice is there or gone, never half-faded.
    state().setNotice(QStringLiteral("Screenshot attached"));
    QCoreApplication::processEvents();
    ASSERT_EQ(group->rows().size(), 1);
    EXPECT_EQ(group->rows().front()->graphicsEffect(), nullptr);
    state().setNotice(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(group->hasContent());
    EXPECT_TRUE(group->isHidden());

    // Only the overlay fade gets a duration, everything else stays instant, so an effect on the
    // notice comes from this fade.
    AnimationTiming timing = AnimationTiming::instant();
    timing.overlayFadeMs = 180;
    AnimationTiming::setCurrent(timing);
    state().setNotice(QStringLiteral("Screenshot attached"));
    QCoreApplication::processEvents();
    ASSERT_EQ(group->rows().size(), 1);
    QPointer<QWidget> notice = group->rows().front();
    // The graphics effect marks a fade under way: it is there right after the notice appears and
    // gone once the fade has ended.
    EXPECT_NE(notice->graphicsEffect(), nullptr);
    // Fading in, the notice already reports its frame; fading out below, it no longer does.
    EXPECT_EQ(reported().size(), 1);
    // The limit is far above the 180 ms of the fade, so a slow machine does not fail the test.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !notice->graphicsEffect(); }, 3000));

    // A new text of the notice shown does not fade again.
    state().setNotice(QStringLiteral("Copied"));
    QCoreApplication::processEvents();
    ASSERT_EQ(group->rows().size(), 1);
    EXPECT_EQ(group->rows().front()->graphicsEffect(), nullptr);
    // Fetched again because the new text may have brought a new widget.
    notice = group->rows().front();

    // A source failing as the notice goes: the failure row stays while the notice fades below it.
    state().setNotice(std::nullopt);
    state().setMicrophone(AudioSourceState::failed(QStringLiteral("No microphone")));
    QCoreApplication::processEvents();
    // The notice is no longer among rows(), yet its widget exists and stays visible until the fade
    // ends and the group deletes it.
    ASSERT_EQ(group->rows().size(), 1);
    EXPECT_NE(group->rows().front(), notice.data());
    ASSERT_FALSE(notice.isNull());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(group->hasContent());
    const QList<QRectF> during = reported();
    EXPECT_GT(notice->y(), group->rows().front()->y());
    ASSERT_EQ(during.size(), 1) << "only the failure row takes clicks";
    // A row's geometry is relative to the group. Adding the group's position gives the root's
    // coordinates, in which the frames are reported.
    EXPECT_EQ(during.front(), QRectF(group->rows().front()->geometry().translated(group->pos())));
    EXPECT_TRUE(velmo::test::waitUntil([&] { return notice.isNull(); }, 3000));

    state().setMicrophone(AudioSourceState::off());
    QCoreApplication::processEvents();
    EXPECT_TRUE(group->isHidden());
    // The timing is shared by the whole process, so later tests would fade as well if this one
    // stayed in force.
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

TEST(PracticeBarContent, GivesEachStateItsLook) {
    using Tint = PracticeBarContent::Tint;
    const struct {
        PracticeState state;
        const char* symbol;
        Tint tint;
        QStringList buttons;
    } cases[] = {
        {PracticeState::thinking, "ellipsis.bubble", Tint::secondary, {}},
        {PracticeState::speaking, "speaker.wave.2.fill", Tint::accent, {}},
        {PracticeState::listening, "mic.fill", Tint::live, {"Repeat", "Done answering"}},
        {PracticeState::waitingForScreen,
         "rectangle.on.rectangle",
         Tint::accent,
         {"Without sharing", "Share screen"}},
        {PracticeState::coding,
         "chevron.left.forwardslash.chevron.right",
         Tint::live,
         {"Repeat", "Hint", "I'm done"}},
        {PracticeState::finished, "checkmark.circle.fill", Tint::live, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PracticeBarContent::symbol(c.state), c.symbol);
        EXPECT_EQ(PracticeBarContent::tint(c.state), c.tint);
        QStringList titles;
        for (const auto& button : PracticeBarContent::buttons(c.state)) {
            titles << button.title;
        }
        // Titles are compared as ordered lists, so two buttons that changed places would fail
        // here.
        EXPECT_EQ(titles, c.buttons);
        EXPECT_EQ(PracticeBarContent::showsStepLabel(c.state), c.state != PracticeState::finished);
    }
    EXPECT_EQ(PracticeBarContent::closingText(PracticeState::finished), "End the session for feedback");
    // By the table above, index 0 is Repeat while coding, and index 1 is Share screen while
    // waiting for the screen.
    EXPECT_EQ(PracticeBarContent::buttons(PracticeState::coding)[0].help, QString());
    EXPECT_EQ(PracticeBarContent::buttons(PracticeState::waitingForScreen)[1].help,
              "Let the interviewer see your screen (TalkZaffo's own windows are left out)");
}

TEST_F(StatusRowTest, ThePracticeBarShowsEveryStateWhole) {
    for (PracticeState practice :
         {PracticeState::thinking, PracticeState::speaking, PracticeState::listening,
          PracticeState::waitingForScreen, PracticeState::coding, PracticeState::finished}) {
        SCOPED_TRACE(velmo::core::title(practice).toStdString());
        // The bar is given its state directly, so a new one is built for each state and the
        // session's own practice state is left alone.
        PracticeBar bar(*live, practice, 80, Metrics());
        bar.adjustSize();
        EXPECT_EQ(bar.title()->text(), velmo::core::title(practice));
        // Nothing the row shows is cut.
        EXPECT_GE(bar.title()->width(), bar.title()->sizeHint().width());
        if (practice == PracticeState::finished) {
            // In the finished state the closing text takes the place of the step label, which is
            // not built at all, hence null and not hidden.
            EXPECT_EQ(bar.stepLabel(), nullptr);
            ASSERT_NE(bar.closing(), nullptr);
            EXPECT_EQ(bar.closing()->text(), "End the session for feedback");
        } else {
            ASSERT_NE(bar.stepLabel(), nullptr);
            EXPECT_GE(bar.stepLabel()->width(), bar.stepLabel()->sizeHint().width());
        }
        // Compares the widgets with the content they are built from, so a button missing from the
        // bar shows up even though its title is not checked here.
        EXPECT_EQ(bar.buttons().size(), PracticeBarContent::buttons(practice).size());
        for (GlassButton* button : bar.buttons()) {
            EXPECT_EQ(button->height(), 22);
        }
        // The bound is the width of the problem card tested below, so the bar of no state comes
        // out wider than the card.
        EXPECT_LE(bar.width(), 830);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            savePicture(bar, QStringLiteral("practice-bar-%1").arg(int(practice)), scheme);
        }
    }
}

TEST_F(StatusRowTest, TheProblemCardFoldsAndHoldsItsBodyBetweenLimits) {
    ProblemCard shortCard(QStringLiteral("Reverse a list."), 14, 50, Metrics());
    shortCard.adjustSize();
    EXPECT_EQ(shortCard.width(), 830);
    // A one-line statement gets a body of at least 40 but under 80, far from the 300 at which a
    // long one stops growing.
    EXPECT_GE(shortCard.body()->height(), 40);
    EXPECT_LT(shortCard.body()->height(), 80);

    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("Line %1 of a long problem statement.").arg(i);
    }
    ProblemCard longCard(lines.join(QStringLiteral("\n\n")), 14, 50, Metrics());
    longCard.adjustSize();
    // Forty paragraphs need more room than this, so the height stops at its upper limit and the
    // rest is reached by scrolling.
    EXPECT_EQ(longCard.body()->height(), 300);

    EXPECT_FALSE(longCard.isCollapsed());
    EXPECT_EQ(longCard.toggle()->toolTip(), plainToolTip("Hide the problem"));
    // Folding hides the body but leaves the toggle, whose tooltip then names the opposite action.
    longCard.toggle()->click();
    EXPECT_TRUE(longCard.isCollapsed());
    EXPECT_TRUE(longCard.body()->isHidden());
    EXPECT_EQ(longCard.toggle()->toolTip(), plainToolTip("Show the problem"));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        savePicture(shortCard, QStringLiteral("problem-card"), scheme);
    }
}

TEST_F(StatusRowTest, TheHiddenPillShowsTheOverlayAndTellsOfAFailedSource) {
    live->setHidden(true);
    settings.setOverlayOpacity(40);
    HiddenButton pill(*live, context);
    EXPECT_EQ(pill.size(), QSize(42, 42));
    // Never fainter than 60 percent, so the pill stays findable.
    EXPECT_EQ(pill.opacity(), 60);
    EXPECT_EQ(pill.accessibleName(), "Show TalkZaffo");
    EXPECT_EQ(pill.toolTip(), plainToolTip("Show TalkZaffo (Ctrl+Alt+H)"));
    EXPECT_TRUE(pill.badge()->isHidden());

    // Both failed: the microphone's message.
    state().setSystemAudio(AudioSourceState::failed(QStringLiteral("Tap refused")));
    EXPECT_EQ(pill.toolTip(), plainToolTip("Tap refused"));
    state().setMicrophone(AudioSourceState::failed(QStringLiteral("No microphone")));
    EXPECT_EQ(pill.toolTip(), plainToolTip("No microphone"));
    EXPECT_FALSE(pill.badge()->isHidden());

    // A click in a corner, outside the round pill, does nothing; one in the middle shows the overlay.
    velmo::test::click(&pill, QPoint(1, 1));
    EXPECT_TRUE(live->state().isHidden());
    velmo::test::click(&pill, QPoint(21, 21));
    EXPECT_FALSE(live->state().isHidden());
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        savePicture(pill, QStringLiteral("hidden-pill"), scheme);
    }
}

TEST_F(StatusRowTest, PicturesOfTheRows) {
    state().setPractice(PracticeState::listening);
    state().setIsSharingScreenWithInterviewer(true);
    state().setModelDownloadProgress(0.42);
    state().setSystemAudio(AudioSourceState::failed(QStringLiteral("The system audio could not be tapped")));
    state().setNotice(QStringLiteral("Screenshot attached"));
    StatusRowGroup group(*live, context);
    QCoreApplication::processEvents();
    // The practice bar, sharing, download, system audio and notice. No problem text is set and the
    // microphone has not failed, so those two rows are absent.
    EXPECT_EQ(group.rows().size(), 5);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        savePicture(group, QStringLiteral("status-rows"), scheme);
    }
}

} // namespace
