/*
 * Checks how recognized lines become text, how images are fitted and encoded as JPEG, what
 * recognition reads from painted images, and how captures report when there is no X session. The
 * layout, fitting, encoding and recognition tests call static functions directly. The capture
 * tests build a service on an EventLoopScheduler and must run the event loop before a result can
 * arrive.
 */
#include "Live/ScreenCaptureError.h"
#include "Platform/ScreenCaptureService.h"
#include "Runtime/EventLoopScheduler.h"
#include "Services/Platform/TesseractTextRecognizer.h"
#include "Services/RecognizedTextLayout.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace velmo::app {
namespace {

// A line by the middle and height of its box, so that the cases read as the rule does.
RecognizedLine line(const char* text, double left, double middle, double height, double confidence = 0.9) {
    // The rectangle starts half a height below the middle, because y grows upwards in these boxes:
    // the layout cases put the line with the larger middle first. The width is fixed at 0.1, as
    // the cases vary only the left edge, middle and height.
    return {QString::fromUtf8(text), confidence, QRectF(left, middle - height / 2, 0.1, height)};
}

// Lines are listed in the order the recognizer would hand them over, which often differs from the
// expected reading order. In the expected text two spaces join the lines of a row and a newline
// separates rows.
struct LayoutCase {
    const char* name;
    std::vector<RecognizedLine> lines;
    const char* expected;
};

class RecognizedTextLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Two lines share a row while their middles are less than 0.6 of the taller height apart. With
// heights of 0.5 the bound is 0.3: a distance of 0.295 gives one row, exactly 0.3 gives two. In
// the case of a, b and c, c lies 0.35 from a and only 0.15 from b, yet starts a new row because a
// is the measure.
TEST_P(RecognizedTextLayoutTest, LaysLinesOutInReadingOrder) {
    EXPECT_EQ(RecognizedTextLayout::text(GetParam().lines), QString::fromUtf8(GetParam().expected));
}

// Heights of 0.5 and 0.25 keep the 0.6 bound exact in binary floating point.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecognizedTextLayoutTest,
    testing::Values(LayoutCase{"NoLines", {}, ""},
                    LayoutCase{"MiddlesCloserThanTheBoundShareARowLeftFirst",
                               {line("right", 0.6, 0.75, 0.5), line("left", 0.1, 0.75 - 0.59 * 0.5, 0.5)},
                               "left  right"},
                    LayoutCase{"MiddlesAtTheBoundMakeTwoRowsHigherFirst",
                               {line("lower", 0.1, 0.75 - 0.6 * 0.5, 0.5), line("upper", 0.6, 0.75, 0.5)},
                               "upper\nlower"},
                    LayoutCase{"TheTallerOfTheTwoHeightsSetsTheBound",
                               {line("short", 0.1, 0.75, 0.25), line("tall", 0.6, 0.75 - 0.59 * 0.5, 0.5)},
                               "short  tall"},
                    LayoutCase{"ARowIsMeasuredFromItsFirstLineNotItsLatest",
                               {line("a", 0.1, 0.75, 0.5), line("b", 0.3, 0.75 - 0.4 * 0.5, 0.5),
                                line("c", 0.5, 0.75 - 0.7 * 0.5, 0.5)},
                               "a  b\nc"},
                    LayoutCase{"ConfidenceMustExceedThePointThree",
                               {line("dropped", 0.1, 0.9, 0.05, 0.3), line("kept", 0.1, 0.5, 0.05, 0.31)},
                               "kept"},
                    LayoutCase{"EqualPlacesKeepTheRecognisersOrder",
                               {line("first", 0.1, 0.5, 0.05), line("second", 0.1, 0.5, 0.05)},
                               "first  second"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct FitCase {
    QSize size;
    int maxEdge;
    QSize expected;
};

TEST(ScreenCaptureServiceTest, FitsSizesWithinTheLongestEdge) {
    // Both edges shrink by the same factor: 5120 to 3840 is 0.75, which takes 2880 to 2160. A size
    // whose longest edge equals the bound stays as it is. For the sliver, 1 × 1600 / 5000 = 0.32
    // would truncate to 0, which is why a minimum of one pixel applies.
    const FitCase cases[] = {
        {{5120, 2880}, ScreenCaptureService::maximumCaptureEdge, {3840, 2160}},
        {{3840, 2160}, ScreenCaptureService::maximumCaptureEdge, {3840, 2160}},
        {{1600, 900}, ScreenCaptureService::jpegMaximumEdge, {1600, 900}},
        {{3200, 1800}, ScreenCaptureService::jpegMaximumEdge, {1600, 900}},
        // Portrait, truncated: 1600 / 2561 × 1441 = 900.27.
        {{1441, 2561}, 1600, {900, 1600}},
        // A sliver keeps at least one pixel.
        {{5000, 1}, 1600, {1600, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenCaptureService::fittedSize(c.size, c.maxEdge), c.expected)
            << c.size.width() << "x" << c.size.height() << " within " << c.maxEdge;
    }
}

TEST(ScreenCaptureServiceTest, EncodesAJPEGOfTheFittedSize) {
    for (const QSize size : {QSize(3200, 1800), QSize(800, 600)}) {
        QImage image(size, QImage::Format_ARGB32);
        // Half transparent on purpose: JPEG has no alpha channel, so the encoder has to cope with
        // an image that carries one.
        image.fill(QColor(30, 120, 200, 128));
        const auto jpeg = ScreenCaptureService::jpegData(image, ScreenCaptureService::jpegMaximumEdge,
                                                         ScreenCaptureService::jpegQuality);
        // The result is dereferenced next, so an empty one has to end the test here.
        ASSERT_TRUE(jpeg);
        // The start-of-image marker FF D8 followed by the first byte of the next marker, as JPEG
        // data begins.
        ASSERT_TRUE(jpeg->startsWith("\xff\xd8\xff"));
        const QImage decoded = QImage::fromData(*jpeg, "JPEG");
        EXPECT_EQ(decoded.size(),
                  ScreenCaptureService::fittedSize(size, ScreenCaptureService::jpegMaximumEdge));
    }
    // A null image has nothing to encode and gives an empty result instead of empty data.
    EXPECT_FALSE(ScreenCaptureService::jpegData(QImage(), 1600, 0.8));
}

// A screen of a given theme holding a row of two columns and a line below.
QImage paintedScreen(bool dark) {
    QImage image(1600, 500, QImage::Format_RGB32);
    image.fill(dark ? QColor(30, 30, 34) : Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text equally large whatever the screen's DPI.
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(dark ? QColor(235, 235, 235) : Qt::black);
    // The y passed to drawText is the baseline. The first two texts lie 6 pixels apart and must be
    // read as one row, while the third is 190 pixels below the first and must start another.
    painter.drawText(80, 140, QStringLiteral("Quarterly revenue grew"));
    // A few pixels off the first column's line, as columns of real pages are.
    painter.drawText(1150, 146, QStringLiteral("Status report"));
    painter.drawText(80, 330, QStringLiteral("Hiring plan for autumn"));
    return image;
}

TEST(ScreenCaptureServiceTest, RecognisesAPaintedScreenInRowsOfEitherTheme) {
    for (const bool dark : {false, true}) {
        EXPECT_EQ(ScreenCaptureService::recognizeText(paintedScreen(dark)),
                  QStringLiteral("Quarterly revenue grew  Status report\nHiring plan for autumn"))
            << (dark ? "dark" : "light");
    }
}

TEST(ScreenCaptureServiceTest, ACancelledRecognitionStopsBeforeReadingTheText) {
    // The flag is already set when recognition starts, so no line may come back. The second call
    // reads the same picture with the flag clear, which shows that the empty list came from the
    // flag and not from the image.
    const std::atomic<bool> cancelled = true;
    EXPECT_TRUE(TesseractTextRecognizer::lines(paintedScreen(false), &cancelled).empty());
    const std::atomic<bool> running = false;
    EXPECT_FALSE(TesseractTextRecognizer::lines(paintedScreen(false), &running).empty());
}

TEST(ScreenCaptureServiceTest, AnImageWithoutTextGivesEmptyText) {
    QImage blank(640, 360, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it must be filled before it counts as blank.
    blank.fill(Qt::white);
    EXPECT_EQ(ScreenCaptureService::recognizeText(blank), QString());
    EXPECT_EQ(ScreenCaptureService::recognizeText(QImage()), QString());
}

TEST(ScreenCaptureServiceTest, WithoutAnXSessionCapturesFailLaterWithThePermissionText) {
    // The expected error holds only without an X connection, so the test stops at once if run
    // under xcb.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    core::EventLoopScheduler mainThread;
    // Neither a display numbers function nor own windows are given; a capture must reach its error
    // without them.
    ScreenCaptureService service(mainThread, {}, nullptr);
    std::vector<core::ScreenCapturing::Result> results;
    core::Timer first =
        service.capture([&](core::ScreenCapturing::Result result) { results.push_back(result); });
    core::Timer second =
        service.capture([&](core::ScreenCapturing::Result result) { results.push_back(result); });
    // Never inside the call.
    EXPECT_TRUE(results.empty());
    // Waiting runs the event loop, which is what lets the two callbacks arrive. Both captures must
    // report, so a second request does not replace the first.
    ASSERT_TRUE(test::waitUntil([&] { return results.size() == 2; }));
    for (const auto& result : results) {
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), velmo::core::ScreenCaptureError::permissionDenied());
    }
    // Once its result has been delivered, a handle no longer counts as pending.
    EXPECT_FALSE(first.isPending());
}

TEST(ScreenCaptureServiceTest, ACancelledCaptureReportsNothing) {
    core::EventLoopScheduler mainThread;
    ScreenCaptureService service(mainThread, {}, nullptr);
    bool reported = false;
    core::Timer cancelled = service.capture([&](core::ScreenCapturing::Result) { reported = true; });
    cancelled.cancel();
    bool otherReported = false;
    // Silence cannot be waited for directly. This later capture gives the wait an end: by the time
    // it has reported, the event loop has run and the cancelled one had its chance to report too.
    core::Timer other = service.capture([&](core::ScreenCapturing::Result) { otherReported = true; });
    ASSERT_TRUE(test::waitUntil([&] { return otherReported; }));
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace velmo::app
