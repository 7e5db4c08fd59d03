/*
 * Checks how PieceFade shows and hides a widget, and which click areas PieceFrames reports
 * meanwhile. The fixture places one piece in a visible root; a test sets the duration with
 * fadeOver, drives the fade, then reads the effect and the reported frames. The timing is shared
 * static state, so the fixture's destructor sets it back to instant. The last test renders a
 * FadeEffect by itself, without PieceFade.
 */
#include "Components/AnimationTiming.h"
#include "Components/PieceFrames.h"
#include "Overlay/FadeEffect.h"
#include "Overlay/PieceFade.h"
#include "StandInPiece.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

// One piece in a root whose interactive frames are tracked, faded with the overlay's timing.
class PieceFadeTest : public ::testing::Test {
protected:
    PieceFadeTest() : piece(new velmo::test::StandInPiece(QSize(200, 40), Qt::blue, &root)), frames(&root) {
        root.resize(400, 300);
        piece->move(20, 30);
        root.show();
        QCoreApplication::processEvents();
    }
    ~PieceFadeTest() override { AnimationTiming::setCurrent(AnimationTiming::instant()); }

    // Changes only the overlay fade and leaves the rest instant. Call it before the fade starts.
    static void fadeOver(int ms) {
        AnimationTiming timing = AnimationTiming::instant();
        timing.overlayFadeMs = ms;
        AnimationTiming::setCurrent(timing);
    }

    // Null while no fade runs, since PieceFade removes its effect at the end.
    FadeEffect* effect() const { return qobject_cast<FadeEffect*>(piece->graphicsEffect()); }
    // Pending events are handled before the refresh, so the frames reflect the latest show, hide
    // or move.
    QList<QRectF> reported() {
        QCoreApplication::processEvents();
        frames.refresh();
        return frames.frames();
    }

    QWidget root;
    QWidget* piece;
    PieceFrames frames;
};

TEST_F(PieceFadeTest, InstantTimingShowsAndHidesAtOnceWithNothingLeftHalfFaded) {
    // Sets no duration of its own and relies on the timing already being instant.
    PieceFade fade(piece, 0.98);
    int fadedOut = 0;
    QObject::connect(&fade, &PieceFade::fadedOut, [&] { ++fadedOut; });

    fade.setShown(false);
    EXPECT_TRUE(piece->isHidden());
    EXPECT_EQ(fadedOut, 1);
    EXPECT_FALSE(fade.isLeaving());
    EXPECT_TRUE(reported().isEmpty());

    fade.setShown(true);
    EXPECT_FALSE(piece->isHidden());
    EXPECT_FALSE(fade.isFading());
    EXPECT_EQ(piece->graphicsEffect(), nullptr);
    EXPECT_FALSE(piece->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(reported(), QList<QRectF>{QRectF(20, 30, 200, 40)});

    // Repeating the current state must do nothing; the count of 1 comes from the hide above.
    fade.setShown(true);
    EXPECT_EQ(fadedOut, 1) << "a shown piece stays as it is";
}

TEST_F(PieceFadeTest, APieceOnItsWayOutIsDrawnButPassesClicksUntilItIsHidden) {
    fadeOver(180);
    PieceFade fade(piece);
    int fadedOut = 0;
    QObject::connect(&fade, &PieceFade::fadedOut, [&] { ++fadedOut; });

    fade.fadeOut();
    EXPECT_FALSE(piece->isHidden());
    EXPECT_TRUE(fade.isLeaving());
    EXPECT_TRUE(piece->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The frame goes when the fade-out starts, not when the piece is finally hidden.
    EXPECT_TRUE(reported().isEmpty()) << "a leaving piece takes no clicks";
    ASSERT_NE(effect(), nullptr);
    EXPECT_LE(effect()->opacity(), 1.0);

    ASSERT_TRUE(velmo::test::waitUntil([&] { return !fade.isFading(); }, 3000));
    // Once isFading turns false the cleanup must be complete: hidden, effect gone, mouse input
    // restored for the next showing.
    EXPECT_TRUE(piece->isHidden());
    EXPECT_EQ(fadedOut, 1);
    EXPECT_EQ(piece->graphicsEffect(), nullptr);
    EXPECT_FALSE(piece->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PieceFadeTest, FadingInGrowsFromItsScaleAndAReturnTurnsAFadeOutBack) {
    piece->hide();
    fadeOver(180);
    PieceFade fade(piece, 0.98);
    int fadedOut = 0;
    QObject::connect(&fade, &PieceFade::fadedOut, [&] { ++fadedOut; });

    fade.setShown(true);
    EXPECT_FALSE(piece->isHidden());
    ASSERT_NE(effect(), nullptr);
    EXPECT_NEAR(effect()->opacity(), 0.0, 0.2);
    // The tolerance allows for a fade already under way, yet still tells 0.98 from full size.
    EXPECT_NEAR(effect()->scale(), 0.98, 0.005);
    EXPECT_EQ(reported(), QList<QRectF>{QRectF(20, 30, 200, 40)}) << "an arriving piece takes clicks";

    // Waits until partly faded in, so the reversals below start midway. The effect is checked for
    // null because it disappears when a fade ends.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return effect() && effect()->opacity() > 0.3; }, 3000));
    fade.setShown(false);
    EXPECT_TRUE(fade.isLeaving());
    fade.setShown(true);
    EXPECT_FALSE(fade.isLeaving());
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !fade.isFading(); }, 3000));
    EXPECT_FALSE(piece->isHidden());
    // The turned-back fade-out never hid the piece, so it must not announce an end.
    EXPECT_EQ(fadedOut, 0);
    EXPECT_EQ(piece->graphicsEffect(), nullptr);
    EXPECT_EQ(reported(), QList<QRectF>{QRectF(20, 30, 200, 40)});
}

TEST(FadeEffect, DrawsThePieceAtItsOpacityShrunkAboutItsCentre) {
    QWidget root;
    root.setAutoFillBackground(true);
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, Qt::white);
    root.setPalette(palette);
    root.resize(300, 200);
    auto* piece = new QWidget(&root);
    piece->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    piece->setPalette(palette);
    piece->setGeometry(50, 50, 200, 100);
    auto* effect = new FadeEffect;
    // The widget takes ownership of the effect.
    piece->setGraphicsEffect(effect);
    effect->set(0.5, 0.9);

    const QImage image = velmo::test::renderWidget(root);
    // Alpha 128 is about half: blue over white gives roughly (127, 127, 255), also well under the
    // red limit of 250 used to find the bounds.
    const QColor half = velmo::test::composed(QColor(0, 0, 255, 128), Qt::white);
    EXPECT_TRUE(velmo::test::colorsNear(image.pixelColor(150, 100), half, 4))
        << image.pixelColor(150, 100).name().toStdString();
    // 90 % of 200 x 100 about the centre (150, 100): from (60, 55) to (240, 145).
    const QRect drawn = velmo::test::boundsOf(image, [](const QColor& color) { return color.red() < 250; });
    EXPECT_NEAR(drawn.left(), 60, 1);
    EXPECT_NEAR(drawn.top(), 55, 1);
    // QRect::right is left + width - 1, so 60 + 180 - 1 = 239; likewise the bottom is 55 + 90 - 1
    // = 144.
    EXPECT_NEAR(drawn.right(), 239, 1);
    EXPECT_NEAR(drawn.bottom(), 144, 1);
}

} // namespace
