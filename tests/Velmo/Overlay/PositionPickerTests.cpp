/*
 * Drives a PositionPicker with synthetic input and checks how it divides its area among the cells,
 * which cell is lit, and what it reports as chosen. Each test gives the picker a callback that
 * appends to a Choices object, declared first so that it outlives the picker. Choices arrive as
 * optional anchors, where an empty one means that the user cancelled. The hover test sends enter
 * and leave events straight to the cells, so it controls their order.
 */
#include "Overlay/PickerCell.h"
#include "Overlay/PickerHint.h"
#include "Overlay/PositionPicker.h"
#include "Support/SentInput.h"
#include "Support/WidgetImage.h"

#include <QAccessible>
#include <QDir>
#include <QEnterEvent>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::OverlayAnchor;

namespace {

struct Choices {
    QList<std::optional<OverlayAnchor>> made;
    // The lambda holds the address of this object, so a Choices must neither move nor die while a
    // picker can still call back.
    PositionPicker::Choose callback() {
        return [this](std::optional<OverlayAnchor> anchor) { made.append(anchor); };
    }
};

// sendEvent is synchronous: the cell has handled the event when this returns, with no real pointer
// and no shown window needed.
void enter(QWidget* cell) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cell, &event);
}

void leave(QWidget* cell) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &event);
}

TEST(PositionPicker, SharesTheCanvasAmongSixCellsWithTheirMiniatures) {
    Choices choices;
    PositionPicker picker(OverlayAnchor::topCenter, choices.callback());
    picker.resize(1440, 900);
    picker.show();
    // A canvas of 1440 by 900 gives three columns of 1440 / 3 = 480 and two rows of 900 / 2 = 450
    // without a remainder, so rounding plays no part in these frames.
    const struct {
        OverlayAnchor anchor;
        QRect frame;
        QString title;
    } cases[] = {
        {OverlayAnchor::topLeft, {0, 0, 480, 450}, "Top left"},
        {OverlayAnchor::topCenter, {480, 0, 480, 450}, "Top centre"},
        {OverlayAnchor::topRight, {960, 0, 480, 450}, "Top right"},
        {OverlayAnchor::bottomLeft, {0, 450, 480, 450}, "Bottom left"},
        {OverlayAnchor::bottomCenter, {480, 450, 480, 450}, "Bottom centre"},
        {OverlayAnchor::bottomRight, {960, 450, 480, 450}, "Bottom right"},
    };
    for (const auto& c : cases) {
        PickerCell* cell = picker.cell(c.anchor);
        EXPECT_EQ(cell->geometry(), c.frame);
        EXPECT_EQ(cell->accessibleName(), c.title);
        // Assistive tools offer each cell as a button to press.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cell);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        const QList<QRectF> mini = cell->miniature();
        // Bar above the block at the top, below it at the bottom; at the anchor's side, 22 in.
        if (velmo::core::isTop(c.anchor)) {
            // Comparing the left edge with itself leaves it out of this check; it has a check of
            // its own below.
            EXPECT_EQ(mini[0], QRectF(mini[0].left(), 22, 150, 16));
            EXPECT_EQ(mini[1].top(), 22 + 16 + 5);
        } else {
            EXPECT_EQ(mini[0].bottom(), 450 - 22);
            // Stacked upwards from the cell's bottom: 450 - 22 - 16 - 5 - 70 puts the block's top
            // at 337.
            EXPECT_EQ(mini[1], QRectF(mini[1].left(), 450 - 22 - 16 - 5 - 70, 150, 70));
        }
        // In a cell 480 wide, a bar of 150 starts at 22 on the left, at 240 - 75 = 165 when
        // centred and at 480 - 22 - 150 = 308 on the right.
        const qreal expectedLeft = velmo::core::horizontal(c.anchor) == -1  ? 22
                                   : velmo::core::horizontal(c.anchor) == 0 ? 240 - 75
                                                                            : 480 - 22 - 150;
        EXPECT_EQ(mini[0].left(), expectedLeft);
    }
    EXPECT_EQ(picker.hintLabel()->text(), "Choose where TalkZaffo sits \u00B7 Esc to cancel");
    // The cells fill the whole canvas, so the label lies over them and would swallow their hovers
    // and clicks if it took the mouse.
    EXPECT_TRUE(picker.hintLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_GE(picker.hintLabel()->width(), picker.hintLabel()->sizeHint().width());

    const QImage image = velmo::test::renderWidget(picker);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("overlay-pictures"));
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/position-picker.png"));
}

TEST(PositionPicker, LightsTheHoveredCellWhicheverEventComesFirst) {
    Choices choices;
    PositionPicker picker(OverlayAnchor::bottomRight, choices.callback());
    picker.resize(1200, 800);
    // Collects all lit cells, so comparing with a list of one also shows that no second cell is
    // lit.
    const auto lit = [&] {
        QList<OverlayAnchor> list;
        for (OverlayAnchor anchor :
             {OverlayAnchor::topLeft, OverlayAnchor::topCenter, OverlayAnchor::topRight,
              OverlayAnchor::bottomLeft, OverlayAnchor::bottomCenter, OverlayAnchor::bottomRight}) {
            if (picker.cell(anchor)->isHighlighted()) {
                list.append(anchor);
            }
        }
        return list;
    };
    EXPECT_EQ(lit(), QList{OverlayAnchor::bottomRight});
    enter(picker.cell(OverlayAnchor::topLeft));
    EXPECT_EQ(lit(), QList{OverlayAnchor::topLeft});
    enter(picker.cell(OverlayAnchor::topCenter));
    // The old cell's leave arrives after the new cell's enter. It must not undo the highlight that
    // has already moved on; a picker that reset on any leave would light bottomRight here.
    leave(picker.cell(OverlayAnchor::topLeft));
    EXPECT_EQ(lit(), QList{OverlayAnchor::topCenter});
    leave(picker.cell(OverlayAnchor::topCenter));
    EXPECT_EQ(lit(), QList{OverlayAnchor::bottomRight});
}

TEST(PositionPicker, AClickChoosesTheCellAndEscChoosesNothing) {
    Choices choices;
    PositionPicker picker(OverlayAnchor::topCenter, choices.callback());
    picker.resize(1200, 800);
    picker.show();
    velmo::test::click(picker.cell(OverlayAnchor::bottomLeft), QPoint(100, 100));
    // Choosing the anchor the picker was opened with is reported like any other choice.
    velmo::test::click(picker.cell(OverlayAnchor::topCenter), QPoint(100, 100));
    velmo::test::pressKey(&picker, Qt::Key_Escape);
    EXPECT_EQ(choices.made, (QList<std::optional<OverlayAnchor>>{OverlayAnchor::bottomLeft,
                                                                 OverlayAnchor::topCenter, std::nullopt}));
}

} // namespace
