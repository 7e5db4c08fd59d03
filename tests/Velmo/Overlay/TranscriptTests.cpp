/*
 * Feeds speech into a live session and checks how the transcript panel, its bubbles and the
 * one-line strip show it. Tests pass SpeechUpdate values to ingest and then run the fixture's
 * pending work so that the views catch up; some also call layOut before reading positions or
 * scroll values. Panel and strip share the session and the settings, and their buttons write back
 * to them. Colours, corners and the scroll bar are judged by rendered pixels within a tolerance.
 * The cutting of a long line is also tested directly, with widths measured from the font.
 */
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/ListeningPulse.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemeScrollBar.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Overlay/ListeningPulseButton.h"
#include "Overlay/TranscriptBubble.h"
#include "Overlay/TranscriptLine.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "OverlayPieceFixture.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::Speaker;
using velmo::core::SpeechUpdate;
using velmo::test::colorsNear;
using velmo::test::renderWidget;

namespace {

class TranscriptTest : public velmo::test::OverlayPieceFixture {
protected:
    // `count` finished turns, the two sides taking turns, the other side first; each is a
    // sentence of its own so the microphone's never reads as an echo.
    void speak(int count) {
        for (int i = 0; i < count; ++i) {
            // The index starts at 0 on each call, so each call begins with the other side, whoever
            // spoke last.
            const Speaker speaker = i % 2 == 0 ? Speaker::them : Speaker::me;
            // Each turn lasts one second and ends ten after the one before: 9 to 10, then 19 to
            // 20. The clock carries on from call to call, so later turns never overlap earlier
            // ones.
            const double at = spoken_ + 10;
            spoken_ = at;
            live->ingest(
                SpeechUpdate{
                    QStringLiteral("Turn %1 says something of its own %2").arg(i + 1).arg(wordFor(i)), true,
                    at - 1, at},
                speaker);
        }
        // Runs what the updates left waiting, so the views are up to date when speak returns.
        time.runPending();
    }
    // The words repeat after five, but the index is appended: 0 gives apple0 and 5 gives apple5,
    // so no two turns of one call share this word.
    static QString wordFor(int i) {
        static const QStringList words{QStringLiteral("apple"), QStringLiteral("river"),
                                       QStringLiteral("stone"), QStringLiteral("cloud"),
                                       QStringLiteral("piano")};
        return words[i % words.size()] + QString::number(i);
    }
    // This is a toggle, so it starts the microphone only when it was off before.
    void startMicrophone() {
        live->toggleMicrophone();
        time.runPending();
    }

    // When the last turn made by speak ended. Tests that add speech of their own place it after
    // this.
    double spoken_ = 0;
};

TEST_F(TranscriptTest, ThePanelShowsTheLastHundredTurnsAndSaysWhenOlderOnesAreLeftOut) {
    speak(100);
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    // A reference into the session's state, so it shows the 101st turn below without being fetched
    // again.
    const auto& turns = live->state().turns();
    ASSERT_EQ(turns.size(), 100);
    // Exactly at the limit: all the turns are shown and the note stays away.
    EXPECT_EQ(panel.bubbles().size(), 100);
    EXPECT_FALSE(panel.olderTurnsNote()->isVisibleTo(&panel));
    EXPECT_EQ(panel.bubbles().first()->turn().id, turns.first().id);

    // The hundredth turn was the user's and this one is the other side's, so it becomes a turn of
    // its own. The oldest then has no bubble, and the first bubble shows turns[1].
    speak(1);
    ASSERT_EQ(turns.size(), 101);
    ASSERT_EQ(panel.bubbles().size(), 100);
    EXPECT_TRUE(panel.olderTurnsNote()->isVisibleTo(&panel));
    EXPECT_EQ(panel.olderTurnsNote()->text(), QStringLiteral("Showing the last 100 transcript items."));
    EXPECT_EQ(panel.bubbles().first()->turn().id, turns[1].id);
    EXPECT_EQ(panel.bubbles().last()->turn().id, turns.last().id);
    // A hundred bubbles must not stretch the panel: the list stops at this height and scrolls.
    EXPECT_LE(panel.list()->height(), 380);
    save(QStringLiteral("transcript-panel-long"));
}

TEST_F(TranscriptTest, TheScrollBarIsAHandleInTheSchemesColoursOverTheGlass) {
    speak(30);
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    auto* bar = qobject_cast<SchemeScrollBar*>(panel.list()->verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        SchemePalette::apply(&window, scheme);
        const QImage drawn = image();
        ASSERT_TRUE(bar->isVisibleTo(&panel));
        ASSERT_EQ(bar->value(), bar->maximum());
        // The samples below are taken in the panel's coordinates, so the bar's rectangle is mapped
        // to them first.
        const QRect area(bar->mapTo(&panel, QPoint(0, 0)), bar->size());
        const int x = area.center().x();
        // Left of the bar lies the list's padding: bare glass.
        const auto glassAt = [&](int y) { return drawn.pixelColor(area.left() - 2, y); };
        // The list sits at its bottom, so the top of the bar is groove, and the groove is the glass.
        const int top = area.top() + 4;
        EXPECT_TRUE(velmo::test::colorsNear(drawn.pixelColor(x, top), glassAt(top), 3))
            << drawn.pixelColor(x, top).name().toStdString();
        // The handle at the bottom is the scheme's secondary colour, laid over the glass.
        const int y = area.bottom() - 8;
        const QColor handle = bar->handleColor();
        const QColor glass = glassAt(y);
        // Blends each channel as colour times alpha plus glass times the rest. With an alpha of
        // 0.6, a channel of 1.0 over glass of 0.2 would give 0.6 + 0.08 = 0.68.
        const qreal a = handle.alphaF();
        const QColor expected = QColor::fromRgbF(float(handle.redF() * a + glass.redF() * (1 - a)),
                                                 float(handle.greenF() * a + glass.greenF() * (1 - a)),
                                                 float(handle.blueF() * a + glass.blueF() * (1 - a)));
        EXPECT_TRUE(velmo::test::colorsNear(drawn.pixelColor(x, y), expected, 4))
            << drawn.pixelColor(x, y).name().toStdString() << " " << expected.name().toStdString();
    }
}

TEST_F(TranscriptTest, BubbleLinesAreTwoPointsApartAtEveryZoom) {
    const auto turn = [](const QString& text) {
        return velmo::core::TranscriptTurn{QStringLiteral("t"), Speaker::them, text, 1, 2, false};
    };
    for (const double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        const Metrics metrics(zoom);
        TranscriptBubble one(turn(QStringLiteral("One line")));
        TranscriptBubble three(turn(QStringLiteral("One line\nand another\nand a third")));
        one.setMetrics(metrics);
        three.setMetrics(metrics);
        const int width = metrics.pixels(TranscriptBubble::maxWidth);
        // The pitch of the font's lines as a plain label lays them out.
        QLabel plain;
        plain.setFont(metrics.font(TranscriptBubble::textPoints));
        const auto plainHeight = [&](const QString& text) {
            plain.setText(text);
            return plain.heightForWidth(width);
        };
        // Three lines less one leave two line pitches, so half of that is one. The label's own
        // margins cancel out.
        const qreal line = (plainHeight(QStringLiteral("a\nb\nc")) - plainHeight(QStringLiteral("a"))) / 2.0;
        // Each further line brings the font's pitch and two points of spacing. At a zoom of 1.5
        // those two points are 3 pixels, so 6 for both lines.
        const qreal twoMoreLines = 2 * (line + metrics.scaled(2));
        // A difference of heights again, so the caption and the padding drop out and just the
        // added lines count. The tolerance covers rounding to whole pixels.
        EXPECT_NEAR(three.heightForWidth(width) - one.heightForWidth(width), twoMoreLines, 1.0);
        // The text keeps its own lines, in the bubble's plain text.
        EXPECT_EQ(three.accessibleName(), QStringLiteral("Them said: One line\nand another\nand a third"));
    }
}

TEST_F(TranscriptTest, AChangeOfTheLastTurnRebuildsOnlyItsBubbleAndTheListStaysAtItsBottom) {
    speak(30);
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    layOut();
    // With plain pointers, a new bubble at a deleted one's address would pass for the old one; a
    // QPointer reads as null instead.
    QList<QPointer<TranscriptBubble>> before;
    for (TranscriptBubble* bubble : panel.bubbles()) {
        before << bubble;
    }
    QScrollBar* bar = panel.list()->verticalScrollBar();
    // Without anything to scroll, value and maximum would both be 0 and the checks of the bottom
    // position would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Volatile speech of the other side extends its last turn... of the user's side adds one.
    live->ingest(SpeechUpdate{QStringLiteral("and one more thing"), false, spoken_ + 1, spoken_ + 2},
                 Speaker::them);
    time.runPending();
    layOut();
    ASSERT_EQ(panel.bubbles().size(), live->state().turns().size());
    // Goes over the bubbles remembered before the update, so one added for the new speech is not
    // compared.
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(panel.bubbles()[i], before[i].data()) << i;
    }
    EXPECT_EQ(panel.bubbles().last()->turn(), live->state().turns().last());
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up, new speech leaves the list where the user put it.
    bar->setValue(0);
    speak(2);
    layOut();
    EXPECT_EQ(bar->value(), 0);
    // Back at the bottom, the list follows again. New bubbles raise the maximum, so being equal to
    // it means that the list moved along.
    bar->setValue(bar->maximum());
    speak(2);
    layOut();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(TranscriptTest, BubblesLeanToTheirSpeakersSideWithTheTightCornerThere) {
    live->ingest(SpeechUpdate{QStringLiteral("Short."), true, 1, 2}, Speaker::them);
    live->ingest(
        SpeechUpdate{QStringLiteral("A much longer answer from me that certainly needs more than one line "
                                    "in a bubble of this width to be shown in full."),
                     true, 3, 4},
        Speaker::me);
    time.runPending();
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    layOut();
    save(QStringLiteral("transcript-panel"));
    save(QStringLiteral("transcript-panel"), ColorScheme::light);
    ASSERT_EQ(panel.bubbles().size(), 2);
    TranscriptBubble* theirs = panel.bubbles()[0];
    TranscriptBubble* mine = panel.bubbles()[1];
    EXPECT_EQ(panel.width(), 340);
    // The other side's bubble starts at the left edge and hugs its short text. The user's long
    // answer takes the widest bubble allowed and ends at the right edge.
    EXPECT_EQ(theirs->bubbleRect().left(), 0);
    EXPECT_LT(theirs->bubbleRect().width(), 120);
    EXPECT_NEAR(mine->bubbleRect().width(), 285.6, 1);
    EXPECT_NEAR(mine->bubbleRect().right(), mine->width(), 0.5);

    // Three points in from each bottom corner: inside the 4-point corner, outside the 14-point one.
    const auto corners = [](TranscriptBubble* bubble) {
        const QImage image = renderWidget(*bubble);
        const QRect box = bubble->bubbleRect().toAlignedRect();
        // The reference colour comes from the middle of the top edge, above the text and away from
        // the corners.
        const QColor fill = image.pixelColor(box.center().x(), box.top() + 2);
        // The middle of the sampled pixel is 2.5 in from both edges. With a radius of 14 it is
        // 11.5 * 1.41, about 16.3, from the arc's centre and so outside the fill; with a radius of
        // 4 it is about 2.1 away and inside.
        const QColor left = image.pixelColor(box.left() + 2, box.bottom() - 2);
        const QColor right = image.pixelColor(box.right() - 2, box.bottom() - 2);
        return std::pair{colorsNear(left, fill, 3), colorsNear(right, fill, 3)};
    };
    // The pair says whether the left and the right corner are filled at the sample, and filled
    // means the tight corner: on the right for the user, on the left for the other side.
    EXPECT_EQ(corners(mine), std::pair(false, true));
    EXPECT_EQ(corners(theirs), std::pair(true, false));
    // Only the word before the first space is compared, which leaves the time out of the check.
    EXPECT_EQ(mine->caption().section(u' ', 0, 0), QStringLiteral("You"));
    EXPECT_EQ(theirs->caption().section(u' ', 0, 0), QStringLiteral("Them"));
    EXPECT_FALSE(theirs->timeText().isEmpty());
    EXPECT_EQ(mine->accessibleName().left(10), QStringLiteral("You said: "));
}

TEST_F(TranscriptTest, AVolatileTurnIsDrawnAtSeventyPercentWithoutATime) {
    live->ingest(SpeechUpdate{QStringLiteral("Final words."), true, 1, 2}, Speaker::them);
    live->ingest(SpeechUpdate{QStringLiteral("still speak"), false, 3, 4}, Speaker::me);
    time.runPending();
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    layOut();
    save(QStringLiteral("transcript-panel-volatile"));
    ASSERT_EQ(panel.bubbles().size(), 2);
    TranscriptBubble* speaking = panel.bubbles()[1];
    ASSERT_TRUE(speaking->turn().isVolatile);
    // Compared whole, unlike the caption of a finished turn: nothing may follow the speaker while
    // the turn is still being spoken.
    EXPECT_EQ(speaking->caption(), QStringLiteral("You"));
    EXPECT_TRUE(speaking->timeText().isEmpty());
    // The fill at the bubble's top edge, clear of the text, over what lies beside the bubble.
    const QImage image = renderWidget(*speaking);
    const QRect box = speaking->bubbleRect().toAlignedRect();
    // The user's bubble leans right and this text is short, so the widget's top left corner shows
    // what lies behind the bubble.
    const QColor behind = image.pixelColor(2, 2);
    // The accent fill's own opacity of 0.42, taken down to seventy percent, is 0.294.
    const QColor fill = withOpacity(Theme::accent().resolved(ColorScheme::dark), 0.42 * 0.7);
    EXPECT_TRUE(colorsNear(image.pixelColor(box.center().x(), 2), velmo::test::composed(fill, behind), 3))
        << image.pixelColor(box.center().x(), 2).name(QColor::HexArgb).toStdString();

    TranscriptStrip strip(*live, context, &window);
    EXPECT_DOUBLE_EQ(strip.line()->textOpacity(), 0.7);
    EXPECT_EQ(strip.line()->lead(), QStringLiteral("You: "));
    EXPECT_EQ(strip.line()->body(), QStringLiteral("still speak"));
}

TEST_F(TranscriptTest, WithoutTurnsBothSayWhetherAnythingIsTranscribed) {
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    // A child of the fixture's window, yet on the stack. It is destroyed before the window and
    // leaves the window's children then, so it is not deleted twice.
    TranscriptStrip strip(*live, context, &window);
    EXPECT_TRUE(panel.emptyText()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.list()->isVisibleTo(&panel));
    EXPECT_EQ(panel.emptyText()->text(), QStringLiteral("Transcription is turned off."));
    EXPECT_EQ(strip.line()->lead(), QStringLiteral("Transcription is turned off."));
    EXPECT_FALSE(panel.hideButton()->pulse()->isActive());
    save(QStringLiteral("transcript-panel-off"));

    // There are still no turns, so the same two widgets have to change their text and start their
    // pulses just because transcription begins.
    startMicrophone();
    ASSERT_TRUE(live->isTranscribing());
    EXPECT_EQ(panel.emptyText()->text(), QStringLiteral("Listening\u2026"));
    EXPECT_EQ(strip.line()->lead(), QStringLiteral("Listening\u2026"));
    EXPECT_TRUE(panel.hideButton()->pulse()->isActive());
    EXPECT_TRUE(strip.hideButton()->pulse()->isActive());
    save(QStringLiteral("transcript-panel-listening"));
}

TEST_F(TranscriptTest, TheHeaderControlsChangeThePreferencesAndClear) {
    speak(3);
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    EXPECT_EQ(panel.languageLabel()->text(), QStringLiteral("English (United States)"));
    // Beside the Clear button's key chip the name gives way, cut with an ellipsis, over the glass.
    EXPECT_EQ(panel.clearButton()->shortcutKeys(), QStringLiteral("Ctrl+Alt+Shift+\u232B"));
    // The label's text, checked above, stays the full name; lines() gives what is drawn at the
    // label's present width.
    const QStringList shownName = panel.languageLabel()->lines(panel.languageLabel()->width());
    ASSERT_EQ(shownName.size(), 1);
    EXPECT_TRUE(shownName.front().startsWith(QStringLiteral("English")));
    EXPECT_TRUE(shownName.front().endsWith(QStringLiteral("\u2026")));
    // A background of the list's own would cover the glass behind the bubbles.
    EXPECT_FALSE(panel.list()->widget()->autoFillBackground());
    EXPECT_EQ(panel.clearButton()->toolTip(),
              plainToolTip(QStringLiteral("Clear the transcript (Ctrl+Alt+Shift+\u232B)")));
    // Starts from the opposite value, so that the true below can only come from the click.
    settings.setTranscriptMinimized(false);
    panel.minimizeButton()->click();
    EXPECT_TRUE(settings.isTranscriptMinimized());
    panel.hideButton()->click();
    EXPECT_FALSE(settings.isTranscriptVisible());
    // The button clears the session's turns, and the panel follows by dropping its bubbles and
    // showing the empty text again.
    panel.clearButton()->click();
    EXPECT_TRUE(live->state().turns().isEmpty());
    EXPECT_TRUE(panel.bubbles().isEmpty());
    EXPECT_TRUE(panel.emptyText()->isVisibleTo(&panel));

    // A language the English locale cannot name shows its identifier.
    live->updateSession(
        [](velmo::core::Session& session) { session.languageIdentifier = QStringLiteral("qq-ZZ"); });
    EXPECT_EQ(panel.languageLabel()->text(), QStringLiteral("qq-ZZ"));
}

TEST_F(TranscriptTest, TheStripShowsTheNewestTurnAndItsButtonsWork) {
    speak(2);
    TranscriptStrip& strip = place<TranscriptStrip>(*live, context);
    EXPECT_EQ(strip.width(), 830);
    // The second of two turns is the user's, and the strip shows the newest.
    EXPECT_EQ(strip.line()->lead(), QStringLiteral("You: "));
    EXPECT_EQ(strip.line()->body(), live->state().turns().last().text);
    EXPECT_DOUBLE_EQ(strip.line()->textOpacity(), 1.0);
    EXPECT_EQ(strip.hideButton()->height(), 24);
    save(QStringLiteral("transcript-strip"));
    save(QStringLiteral("transcript-strip"), ColorScheme::light);

    // Set to true first, so that the expand button has something to change.
    settings.setTranscriptMinimized(true);
    strip.expandButton()->click();
    EXPECT_FALSE(settings.isTranscriptMinimized());
    strip.hideButton()->click();
    EXPECT_FALSE(settings.isTranscriptVisible());
    // With the turns gone and the microphone never started, the strip falls back to the text for
    // no transcription.
    strip.clearButton()->click();
    EXPECT_EQ(strip.line()->lead(), QStringLiteral("Transcription is turned off."));
}

TEST_F(TranscriptTest, ALongLineIsCutAtItsHeadSoItsEndStaysVisible) {
    QString words;
    for (int i = 1; i <= 80; ++i) {
        words += QStringLiteral("word%1 ").arg(i);
    }
    words += QStringLiteral("the very end");
    live->ingest(SpeechUpdate{words, true, 1, 2}, Speaker::them);
    time.runPending();
    TranscriptStrip& strip = place<TranscriptStrip>(*live, context);
    save(QStringLiteral("transcript-strip-long"));
    const TranscriptLine::Runs& runs = strip.line()->shownRuns();
    // The ellipsis alone is left of the lead: the cut went past the speaker's name and into the
    // body.
    EXPECT_EQ(runs.lead, QStringLiteral("\u2026"));
    EXPECT_TRUE(runs.body.endsWith(QStringLiteral("the very end")));
    EXPECT_LT(runs.body.size(), words.size());

    const QFontMetricsF font(Metrics().font(TranscriptLine::fontPoints));
    const QString lead = QStringLiteral("Them: ");
    const QString body = QStringLiteral("one two three");
    struct Case {
        qreal width;
        TranscriptLine::Runs runs;
    };
    // Widths are measured with the font in use, not written as numbers, so the cases hold
    // whichever font the machine supplies.
    const qreal whole = font.horizontalAdvance(lead + body);
    const qreal tail = font.horizontalAdvance(QStringLiteral("\u2026") + QStringLiteral("m: one two three"));
    // Each width is at most one pixel more than the expected text needs, so that text fits and a
    // further character does not. In the last case there is room for the ellipsis and one word,
    // and the whole lead is gone.
    const std::vector<Case> cases{
        {whole + 1, {lead, body}},
        // The cut falls inside the lead: what is left of it keeps the lead's colour.
        {tail + 0.5, {QStringLiteral("\u2026m: "), body}},
        {font.horizontalAdvance(QStringLiteral("\u2026three")) + 0.5,
         {QStringLiteral("\u2026"), QStringLiteral("three")}},
    };
    for (const Case& c : cases) {
        const TranscriptLine::Runs cut = TranscriptLine::elided(font, lead, body, c.width);
        EXPECT_EQ(cut, c.runs) << c.width << " " << cut.lead.toStdString() << "|" << cut.body.toStdString();
        // Lead and body are measured as one string, because together they have to fit the width.
        EXPECT_LE(font.horizontalAdvance(cut.lead + cut.body), c.width);
    }
    // Line breaks read as spaces; a cut never splits a user-perceived character.
    EXPECT_EQ(TranscriptLine::elided(font, lead, QStringLiteral("a\nb"), 1000).body, QStringLiteral("a b"));
    // Each of these characters is two code units, an e and a combining accent, and the width has
    // room for two of them after the ellipsis. A cut between the units would leave a body that
    // starts with a bare accent.
    const QString accented = QStringLiteral("e\u0301").repeated(40);
    const TranscriptLine::Runs accentedCut = TranscriptLine::elided(
        font, QString(), accented, font.horizontalAdvance(QStringLiteral("\u2026e\u0301e\u0301")) + 0.5);
    EXPECT_FALSE(accentedCut.body.startsWith(QChar(0x0301)));
}

} // namespace

namespace {

TEST_F(TranscriptTest, TheViewsScaleWithTheZoom) {
    speak(4);
    TranscriptPanel& panel = place<TranscriptPanel>(*live, context);
    TranscriptStrip strip(*live, context, &window);
    // Copied out before the zoom changes, and the bubble is fetched again afterwards, since the
    // change may replace it.
    const qreal bubbleWidth = panel.bubbles().last()->bubbleRect().width();
    settings.setZoom(1.5);
    layOut();
    // The sizes at zoom 1 times 1.5: 340 becomes 510 for the panel and 830 becomes 1245 for the
    // strip.
    EXPECT_EQ(panel.width(), 510);
    EXPECT_EQ(strip.width(), 1245);
    EXPECT_EQ(panel.minimizeButton()->height(), 39);
    // Text does not scale exactly with its size; the bubble still hugs it within the wider bound.
    EXPECT_GT(panel.bubbles().last()->bubbleRect().width(), bubbleWidth * 1.3);
    // The widest bubble grows with the zoom as well, 285.6 * 1.5 = 428.4, with one pixel allowed
    // for rounding.
    EXPECT_LE(panel.bubbles().last()->bubbleRect().width(), 285.6 * 1.5 + 1);
    save(QStringLiteral("transcript-panel-zoomed"));
}

} // namespace
