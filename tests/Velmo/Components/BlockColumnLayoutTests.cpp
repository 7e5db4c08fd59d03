#include "Components/BlockColumnLayout.h"

#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace velmo::app;

namespace {

// A block 20 pixels tall at any width, which notes the widths it is measured at.
class MeasuredBlock : public QWidget {
public:
    int hintWidth = 100;
    mutable std::vector<int> asked;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        asked.push_back(width);
        return 20;
    }
    QSize sizeHint() const override { return {hintWidth, 20}; }
};

TEST(BlockColumnLayoutTest, ABlockWishingToBeWiderLeavesTheOthersMeasuredAtTheColumnsWidth) {
    QWidget column;
    auto* layout = new BlockColumnLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    std::array<MeasuredBlock*, 3> blocks{};
    for (MeasuredBlock*& block : blocks) {
        block = new MeasuredBlock;
        layout->addWidget(block);
    }
    column.resize(300, 200);
    layout->activate();
    EXPECT_EQ(blocks[2]->geometry(), QRect(0, 48, 300, 20));

    // A long word streams into the first block.
    for (MeasuredBlock* block : blocks) {
        block->asked.clear();
    }
    blocks[0]->hintWidth = 500;
    blocks[0]->updateGeometry();
    // What a parent asks of the column: its height at its hinted width.
    EXPECT_EQ(column.sizeHint(), QSize(300, 68));
    layout->activate();
    for (const MeasuredBlock* block : blocks) {
        for (const int width : block->asked) {
            EXPECT_EQ(width, 300);
        }
    }

    // Placed at another width, it hints at that one.
    layout->setGeometry(QRect(0, 0, 260, 200));
    EXPECT_EQ(column.sizeHint().width(), 260);
}

} // namespace
