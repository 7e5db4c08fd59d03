/*
 * Checks the overlay's placement rules as plain calculations, without any widgets. Layout turns an
 * anchor, an offset and the pieces' sizes into frames, and snapping goes the other way, from a
 * dropped handle to an anchor and offset. Both use the same canvas and the same padding of 14, so
 * their numbers have to fit together. The remaining tests cover which picker cell is lit, when the
 * panel takes the pointer, and which screen is chosen.
 */
#include "Overlay/OverlayRootLayout.h"
#include "Overlay/OverlayScreenChoice.h"
#include "Overlay/OverlaySnapping.h"
#include "Overlay/PickerHover.h"
#include "Overlay/PointerPassThrough.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::OverlayAnchor;

namespace {

// Its thirds (480 and 960), its sixth (240) and its half height (450) are whole numbers, so the
// limits can be tested exactly.
const QSizeF canvas(1440, 900);

// The sizes differ on purpose of the checks: the toolbar is narrower than the column, which makes
// its alignment visible, and the transcript is 100 taller than the answer, which shows along which
// edge the two line up.
OverlayRootLayout::Sizes everyPiece() {
    OverlayRootLayout::Sizes sizes;
    sizes.toolbar = QSizeF(600, 44);
    sizes.statusRows = QSizeF(500, 30);
    sizes.chat = QSizeF(830, 80);
    sizes.strip = QSizeF(700, 24);
    sizes.answer = QSizeF(830, 300);
    sizes.transcript = QSizeF(340, 400);
    return sizes;
}

struct AnchorCase {
    OverlayAnchor anchor;
    // Where the column's outer corner lies: its left, centre or right x, its top or bottom y.
    qreal x;
    qreal y;
    bool transcriptRightOfAnswer;
};

TEST(OverlayRootLayout, EachAnchorPlacesTheColumnAtItsCornerOrEdge) {
    // The answer and the transcript stand side by side and form one row, so the width is 1176. The
    // height counts five rows with four gaps, and the taller panel sets the last row: 44 + 30 + 80
    // + 24 + 400 + 24 = 602.
    const qreal columnWidth = 830 + 6 + 340;
    const qreal columnHeight = 44 + 30 + 80 + 24 + 400 + 4 * 6;
    const AnchorCase cases[] = {
        {OverlayAnchor::topLeft, 14, 14, true},
        {OverlayAnchor::topCenter, 720, 14, false},
        {OverlayAnchor::topRight, 1440 - 14, 14, false},
        {OverlayAnchor::bottomLeft, 14, 900 - 14, true},
        {OverlayAnchor::bottomCenter, 720, 900 - 14, false},
        {OverlayAnchor::bottomRight, 1440 - 14, 900 - 14, false},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(velmo::core::title(c.anchor).toStdString());
        const auto frames = OverlayRootLayout::layout(canvas, c.anchor, 1.0, {}, everyPiece());
        EXPECT_EQ(frames.content.size(), QSizeF(columnWidth, columnHeight));
        // horizontal() gives -1 for left and 0 for centre, and what remains is right; the edge
        // compared is the one that the anchor holds in place.
        const qreal x = velmo::core::horizontal(c.anchor) == -1  ? frames.content.left()
                        : velmo::core::horizontal(c.anchor) == 0 ? frames.content.center().x()
                                                                 : frames.content.right();
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(velmo::core::isTop(c.anchor) ? frames.content.top() : frames.content.bottom(), c.y);

        // The pieces keep the column's alignment.
        const qreal toolbarX = velmo::core::horizontal(c.anchor) == -1  ? frames.toolbar.left()
                               : velmo::core::horizontal(c.anchor) == 0 ? frames.toolbar.center().x()
                                                                        : frames.toolbar.right();
        // At the top centre, for example, the column runs from 132 to 1308 and the toolbar from
        // 420 to 1020, both centred on 720.
        EXPECT_DOUBLE_EQ(toolbarX, x);

        // Top anchors: toolbar first and panels last; bottom anchors the reverse, with the status
        // rows, chat and strip between in the mirrored order.
        if (velmo::core::isTop(c.anchor)) {
            EXPECT_DOUBLE_EQ(frames.toolbar.top(), frames.content.top());
            EXPECT_DOUBLE_EQ(frames.statusRows.top(), frames.toolbar.bottom() + 6);
            EXPECT_LT(frames.chat.top(), frames.strip.top());
            EXPECT_DOUBLE_EQ(frames.answer.top(), frames.strip.bottom() + 6);
            EXPECT_DOUBLE_EQ(frames.transcript.top(), frames.answer.top());
        } else {
            EXPECT_DOUBLE_EQ(frames.toolbar.bottom(), frames.content.bottom());
            EXPECT_DOUBLE_EQ(frames.statusRows.bottom(), frames.toolbar.top() - 6);
            EXPECT_GT(frames.chat.top(), frames.strip.top());
            EXPECT_DOUBLE_EQ(frames.transcript.top(), frames.content.top());
            // The panels line up along the edge nearest the strip: their tops under a top anchor,
            // their bottoms here, where the shorter answer starts 100 below the transcript.
            EXPECT_DOUBLE_EQ(frames.answer.bottom(), frames.transcript.bottom());
            EXPECT_DOUBLE_EQ(frames.strip.top(), frames.transcript.bottom() + 6);
        }
        // Only the left anchors put the transcript on the right. With the right anchors it goes to
        // the left, so the answer stays at the screen's edge.
        if (c.transcriptRightOfAnswer) {
            EXPECT_DOUBLE_EQ(frames.transcript.left(), frames.answer.right() + 6);
        } else {
            EXPECT_DOUBLE_EQ(frames.answer.left(), frames.transcript.right() + 6);
        }
    }
}

TEST(OverlayRootLayout, AbsentPiecesTakeNoSpaceAndTheOffsetMovesEverything) {
    OverlayRootLayout::Sizes sizes;
    sizes.toolbar = QSizeF(600, 44);
    sizes.answer = QSizeF(200, 26);
    const auto frames =
        OverlayRootLayout::layout(canvas, OverlayAnchor::topCenter, 1.0, QPointF(30, -10), sizes);
    // Two pieces leave a single gap, so the height is 76, and the width shrinks to the toolbar's
    // 600. The offset turns the corner (420, 14) into (450, 4).
    EXPECT_EQ(frames.content, QRectF(720 - 300 + 30, 14 - 10, 600, 44 + 6 + 26));
    // Centred below the toolbar: x is 650, and y is 4 plus the toolbar's 44 and the gap of 6,
    // which is 54.
    EXPECT_EQ(frames.answer, QRectF(720 - 100 + 30, 14 - 10 + 50, 200, 26));
    EXPECT_TRUE(frames.statusRows.isNull());
    EXPECT_TRUE(frames.transcript.isNull());
}

TEST(OverlayRootLayout, ZoomGrowsTheColumnAwayFromTheAnchor) {
    // Pieces report zoomed sizes; the spacing zooms with them and the padding does not.
    OverlayRootLayout::Sizes sizes;
    sizes.toolbar = QSizeF(600 * 1.5, 44 * 1.5);
    sizes.answer = QSizeF(830 * 1.5, 300 * 1.5);
    const struct {
        OverlayAnchor anchor;
        QPointF fixedCorner;
    } cases[] = {
        {OverlayAnchor::topLeft, {14, 14}},
        {OverlayAnchor::topRight, {1440 - 14, 14}},
        {OverlayAnchor::bottomCenter, {720, 900 - 14}},
    };
    for (const auto& c : cases) {
        const auto frames = OverlayRootLayout::layout(canvas, c.anchor, 1.5, {}, sizes);
        // The gap grows from 6 to 9, giving 66 + 9 + 450 = 525.
        EXPECT_DOUBLE_EQ(frames.content.height(), (44 + 6 + 300) * 1.5);
        const QRectF& r = frames.content;
        const QPointF corner(velmo::core::horizontal(c.anchor) == -1  ? r.left()
                             : velmo::core::horizontal(c.anchor) == 0 ? r.center().x()
                                                                      : r.right(),
                             velmo::core::isTop(c.anchor) ? r.top() : r.bottom());
        // The anchored corner keeps its distance of 14 at any of these anchors, so all the growth
        // goes towards the inside of the canvas.
        EXPECT_EQ(corner, c.fixedCorner);
    }
}

TEST(OverlayRootLayout, PlacesTheHiddenPillLikeTheColumn) {
    // The offset is added after the padding, which gives the corner (1379, 849). It may use up
    // part of the padding: the pill's bottom ends 9 above the canvas edge instead of 14.
    EXPECT_EQ(OverlayRootLayout::place(canvas, OverlayAnchor::bottomRight, QPointF(-5, 5), QSizeF(42, 42)),
              QRectF(1440 - 14 - 42 - 5, 900 - 14 - 42 + 5, 42, 42));
}

TEST(OverlaySnapping, SnapsByThirdsAndHalvesKeepingTheHandleWhereItWasDropped) {
    // Builds the handle around its centre, because the centre decides the anchor. The expected
    // offset is the distance from where the centre would rest at that anchor: at the top left a
    // 600 by 44 handle rests at (314, 36), so a drop at (300, 100) gives -14 and 64.
    const auto handle = [](QPointF centre) { return QRectF(centre - QPointF(300, 22), QSizeF(600, 44)); };
    const struct {
        QPointF centre;
        OverlayAnchor anchor;
        double offsetX;
        double offsetY;
    } cases[] = {
        {{300, 100}, OverlayAnchor::topLeft, -14, 64},
        // Exactly a third, two thirds or half way counts for the centre column and the bottom row.
        {{480, 100}, OverlayAnchor::topCenter, -240, 64},
        {{960, 100}, OverlayAnchor::topCenter, 240, 64},
        {{300, 450}, OverlayAnchor::bottomLeft, -14, 450 - (900 - 14 - 22)},
        {{1200, 800}, OverlayAnchor::bottomRight, 1200 - (1440 - 14 - 300), 800 - 864},
        // Clamped to W/6 in the centre column, W/3 at the sides and H/2 up or down.
        {{959, 440}, OverlayAnchor::topCenter, 239, 404},
        {{1439, 0}, OverlayAnchor::topRight, 1439 - 1126, -36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x() << "," << c.centre.y());
        const auto snap = OverlaySnapping::snap(handle(c.centre), canvas);
        // An empty result must stop the case before it is dereferenced.
        ASSERT_TRUE(snap);
        EXPECT_EQ(snap->anchor, c.anchor);
        EXPECT_DOUBLE_EQ(snap->offsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(snap->offsetY, c.offsetY);
    }
}

TEST(OverlaySnapping, HoldsTheOffsetsToTheirLimits) {
    // A handle far off the canvas: W/3 sideways at the sides, W/6 in the centre, H/2 down.
    const QRectF small(QPointF(-2000, 3000), QSizeF(10, 10));
    // The centre (-1995, 3005) belongs to the bottom left, where it would rest at (19, 881). The
    // raw offsets of -2014 and 2124 are cut to -480 and 450.
    const auto left = OverlaySnapping::snap(small, canvas);
    EXPECT_DOUBLE_EQ(left->offsetX, -480);
    EXPECT_DOUBLE_EQ(left->offsetY, 450);
    // The centre's x is 960, exactly two thirds, so it still counts as the centre column, and its
    // offset of 240 just reaches the limit there. Upwards, -3014 is cut to -450.
    const auto centre = OverlaySnapping::snap(QRectF(QPointF(660, -3000), QSizeF(600, 10)), canvas);
    EXPECT_EQ(centre->anchor, OverlayAnchor::topCenter);
    EXPECT_DOUBLE_EQ(centre->offsetX, 240);
    EXPECT_DOUBLE_EQ(centre->offsetY, -450);
}

TEST(OverlaySnapping, DoesNotSnapWithoutAHandleOrACanvas) {
    // Without a handle there is no centre to judge, and a canvas with no width or no height has no
    // thirds or halves, so the result is empty and not some default anchor.
    EXPECT_FALSE(OverlaySnapping::snap(QRectF(), canvas));
    EXPECT_FALSE(OverlaySnapping::snap(QRectF(0, 0, 600, 44), QSizeF(0, 900)));
    EXPECT_FALSE(OverlaySnapping::snap(QRectF(0, 0, 600, 44), QSizeF(1440, 0)));
}

TEST(PickerHover, LightsTheHoveredCellOrElseTheCurrentOne) {
    PickerHover hover;
    EXPECT_TRUE(hover.isHighlighted(OverlayAnchor::topCenter, OverlayAnchor::topCenter));
    hover.enter(OverlayAnchor::topLeft);
    EXPECT_TRUE(hover.isHighlighted(OverlayAnchor::topLeft, OverlayAnchor::topCenter));
    EXPECT_FALSE(hover.isHighlighted(OverlayAnchor::topCenter, OverlayAnchor::topCenter));

    // The next cell's enter before the last one's leave, and the other way round.
    hover.enter(OverlayAnchor::bottomLeft);
    // A leave counts only for the cell that is hovered now. This one arrives late for a cell
    // already left, and clearing on it would put out the new cell's light.
    hover.leave(OverlayAnchor::topLeft);
    EXPECT_EQ(hover.hovered(), OverlayAnchor::bottomLeft);
    hover.leave(OverlayAnchor::bottomLeft);
    hover.enter(OverlayAnchor::bottomRight);
    EXPECT_EQ(hover.hovered(), OverlayAnchor::bottomRight);
    hover.leave(OverlayAnchor::bottomRight);
    EXPECT_FALSE(hover.hovered());
    EXPECT_TRUE(hover.isHighlighted(OverlayAnchor::topCenter, OverlayAnchor::topCenter));
}

TEST(PointerPassThrough, APointWithinTwoPointsOfAPieceHits) {
    const QList<QRectF> rects{{100, 100, 200, 40}, {100, 200, 400, 300}};
    EXPECT_TRUE(PointerPassThrough::isInteractive({98.5, 120}, rects));
    // The margin applies to each axis by itself: this point is 1.5 past the right edge and 1.5
    // past the bottom, and hits although the corner is about 2.1 away.
    EXPECT_TRUE(PointerPassThrough::isInteractive({301.5, 141.5}, rects));
    EXPECT_FALSE(PointerPassThrough::isInteractive({97.5, 120}, rects));
    EXPECT_FALSE(PointerPassThrough::isInteractive({200, 142.5}, rects));
    EXPECT_TRUE(PointerPassThrough::isInteractive({300, 400}, rects));
    // The same point as above, now without pieces, so nothing can be hit.
    EXPECT_FALSE(PointerPassThrough::isInteractive({300, 400}, {}));
}

TEST(PointerPassThrough, DecidesThePanelsStateAndWritesOnlyChanges) {
    const QList<QRectF> rects{{100, 100, 200, 40}};
    const QPointF on(150, 120);
    const QPointF off(600, 600);
    using Input = PointerPassThrough::Input;
    // In order, the flags stand for a visible panel, dragging, picking, a press held from a piece,
    // and whether the panel lets the pointer through now. The result is the new value for that
    // last flag, or empty if it need not change. When the pointer arrives on a piece, the panel
    // lets it through but should take it, so false is written; when it stays there, the flag is
    // false already and nothing is.
    const struct {
        const char* what;
        Input input;
        std::optional<bool> expected;
    } cases[] = {
        {"hidden panel", {false, true, true, false, true, on}, std::nullopt},
        {"pointer arrives on a piece", {true, false, false, false, true, on}, false},
        {"pointer stays on a piece", {true, false, false, false, false, on}, std::nullopt},
        {"pointer leaves the pieces", {true, false, false, false, false, off}, true},
        {"pointer stays away", {true, false, false, false, true, off}, std::nullopt},
        {"dragging takes the pointer anywhere", {true, true, false, false, true, off}, false},
        {"picking takes the pointer anywhere", {true, false, true, false, true, off}, false},
        {"picking while taken", {true, false, true, false, false, off}, std::nullopt},
        {"a press held from a piece keeps the panel", {true, false, false, true, false, off}, std::nullopt},
        {"a press held elsewhere does not stop the check", {true, false, false, true, true, on}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointerPassThrough::decide(c.input, rects), c.expected);
    }
}

TEST(OverlayScreenChoice, FallsBackAndWraps) {
    // A wanted index within the count is used as it is. An index of 3 among 3 screens is out of
    // range and gives way to the primary screen, 2; if that is invalid too, the first screen is
    // taken, and -1 means there is none.
    EXPECT_EQ(OverlayScreenChoice::target(1, 3, 0), 1);
    EXPECT_EQ(OverlayScreenChoice::target(3, 3, 2), 2);
    EXPECT_EQ(OverlayScreenChoice::target(-1, 2, -1), 0);
    EXPECT_EQ(OverlayScreenChoice::target(0, 0, -1), -1);
    // A single screen has no next one, so the result is empty and not the same screen again. With
    // three, the step from index 2 wraps round to 0.
    EXPECT_EQ(OverlayScreenChoice::next(0, 1), std::nullopt);
    EXPECT_EQ(OverlayScreenChoice::next(2, 3), 0);
    EXPECT_EQ(OverlayScreenChoice::next(0, 3), 1);
}

} // namespace
