/*
 * Checks that the frames of marked widgets are gathered in the panel's coordinates and in view
 * order. The first test runs the pure collecting function on hand-built trees. The fixture then
 * builds the same kind of tree from real widgets, marks three of them as pieces, and waits for the
 * reported list to reach the expected one after moves, resizes, hiding and additions. Announced
 * lists are recorded from before the panel is shown.
 */
#include "Components/PieceFrames.h"
#include "Components/PieceFramesKey.h"
#include "support/EventLoopWait.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

using Node = PieceFramesKey::Node;

// The first flag marks a piece and the second a hidden node. A plain view adds its offset to what
// it holds but gives no frame itself.
Node view(QRectF frame, std::vector<Node> children = {}) {
    return Node{frame, false, false, std::move(children)};
}

Node piece(QRectF frame, std::vector<Node> children = {}) {
    return Node{frame, true, false, std::move(children)};
}

Node hidden(Node node) {
    node.isHidden = true;
    return node;
}

TEST(PieceFramesKeyTest, CombinesThePiecesInPanelSpaceAndViewOrder) {
    const struct {
        const char* name;
        Node root;
        QList<QRectF> expected;
    } cases[] = {
        {"nothingReports", view({0, 0, 400, 300}, {view({10, 10, 50, 50})}), {}},
        {"offsetsAddUpThroughPlainContainers",
         view({0, 0, 400, 300}, {view({20, 30, 200, 100}, {piece({5, 5, 50, 20}, {piece({2, 3, 10, 10})})}),
                                 piece({100, 200, 40, 40})}),
         {{25, 35, 50, 20}, {27, 38, 10, 10}, {100, 200, 40, 40}}},
        {"aHiddenViewHidesEverythingInside",
         view({0, 0, 400, 300},
              {hidden(piece({20, 30, 200, 100}, {piece({2, 3, 10, 10})})), piece({100, 200, 40, 40})}),
         {{100, 200, 40, 40}}},
        {"theRootsOwnPositionIsTheOrigin",
         piece({300, 80, 400, 300}, {piece({10, 20, 30, 40})}),
         {{0, 0, 400, 300}, {10, 20, 30, 40}}},
        {"laterSiblingsComeLater",
         view({0, 0, 100, 100}, {piece({50, 0, 10, 10}), piece({0, 0, 10, 10})}),
         {{50, 0, 10, 10}, {0, 0, 10, 10}}},
    };
    for (const auto& c : cases) {
        // Offsets add up on the way down: 20 + 5 and 30 + 5 give (25, 35), and the inner piece at
        // (2, 3) lands on (27, 38).
        EXPECT_EQ(PieceFramesKey::collect(c.root), c.expected) << c.name;
    }
}

// A panel with a plain container holding a piece that holds another piece, and a piece of its own.
class PieceFramesTest : public testing::Test {
protected:
    void SetUp() override {
        root.resize(400, 300);
        container = new QWidget(&root);
        container->setGeometry(20, 30, 200, 100);
        outer = new QWidget(container);
        outer->setGeometry(5, 5, 50, 20);
        inner = new QWidget(outer);
        inner->setGeometry(2, 3, 10, 10);
        sibling = new QWidget(&root);
        sibling->setGeometry(100, 200, 40, 40);
        for (QWidget* piece : {outer, inner, sibling}) {
            PieceFrames::reportsPieceFrame(piece);
        }
        frames = new PieceFrames(&root);
        // Connected before the panel is shown, so the first announcement is recorded as well.
        QObject::connect(frames, &PieceFrames::framesChanged,
                         [this](const QList<QRectF>& list) { announced.append(list); });
        root.show();
    }

    bool settlesAt(const QList<QRectF>& expected) {
        // Polls for up to 2 seconds, because the list need not be current right after a widget
        // changes.
        return velmo::test::waitUntil([&] { return frames->frames() == expected; }, 2000);
    }

    QWidget root;
    QWidget* container = nullptr;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;
    QWidget* sibling = nullptr;
    PieceFrames* frames = nullptr;
    QList<QList<QRectF>> announced;
};

TEST_F(PieceFramesTest, ReportsEveryPieceInPanelSpaceAndViewOrder) {
    EXPECT_TRUE(settlesAt({{25, 35, 50, 20}, {27, 38, 10, 10}, {100, 200, 40, 40}}))
        << frames->frames().size();
}

TEST_F(PieceFramesTest, FollowsAMovedAncestorAndAResizedPiece) {
    ASSERT_TRUE(settlesAt({{25, 35, 50, 20}, {27, 38, 10, 10}, {100, 200, 40, 40}}));
    container->move(60, 10);
    sibling->resize(80, 30);
    // The container's move shifts both pieces inside it without their own geometry changing: 60 +
    // 5 and 10 + 5 give (65, 15).
    EXPECT_TRUE(settlesAt({{65, 15, 50, 20}, {67, 18, 10, 10}, {100, 200, 80, 30}}));
    EXPECT_EQ(announced.last(), frames->frames());
}

TEST_F(PieceFramesTest, LeavesOutHiddenPiecesAndTakesInNewOnes) {
    ASSERT_TRUE(settlesAt({{25, 35, 50, 20}, {27, 38, 10, 10}, {100, 200, 40, 40}}));
    outer->hide();
    EXPECT_TRUE(settlesAt({{100, 200, 40, 40}}));

    outer->show();
    auto* later = new QWidget(container);
    later->setGeometry(150, 50, 20, 20);
    later->show();
    PieceFrames::reportsPieceFrame(later);
    // The late piece sits at 20 + 150 and 30 + 50. It comes before the sibling although it was
    // marked last, so the order follows the widget tree.
    EXPECT_TRUE(settlesAt({{25, 35, 50, 20}, {27, 38, 10, 10}, {170, 80, 20, 20}, {100, 200, 40, 40}}));
}

TEST_F(PieceFramesTest, AnnouncesOnlyWhenTheListChanged) {
    ASSERT_TRUE(settlesAt({{25, 35, 50, 20}, {27, 38, 10, 10}, {100, 200, 40, 40}}));
    const qsizetype before = announced.size();
    // A widget that is not a piece moving inside a piece changes no frame.
    auto* plain = new QWidget(outer);
    plain->setGeometry(1, 1, 5, 5);
    plain->show();
    plain->move(3, 3);
    // Recomputes directly, so an unwanted announcement would already be in the count below.
    frames->refresh();
    EXPECT_EQ(announced.size(), before);
}

} // namespace
