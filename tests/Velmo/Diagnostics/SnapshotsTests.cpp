/*
 * Checks how pictures are rendered into a folder and reported, then the preset texts, engines,
 * screen and backdrop of the same diagnostics. The runner tests hand over a lambda as the scenes
 * and read back the status, the text left in a stream and the files in a temporary folder. Engines
 * and screen capture report through callbacks, so those tests hold the returned objects in locals
 * and turn the event loop until the results are in. The remaining tests compare text lengths and
 * single pixels.
 */
#include "Diagnostics/DemoData.h"
#include "Diagnostics/DesktopBackdrop.h"
#include "Diagnostics/PracticePreviewEngine.h"
#include "Diagnostics/PreviewEngine.h"
#include "Diagnostics/PreviewScreen.h"
#include "Diagnostics/Snapshots.h"
#include "support/EventLoopWait.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <Runtime/EventLoopScheduler.h>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AnswerRequest;
using velmo::core::AnswerStream;

namespace {

// A plain view of one colour that takes the size it is given, or keeps `fixed` when set.
std::unique_ptr<QWidget> swatch(const QColor& color, QSize fixed = {}) {
    auto widget = std::make_unique<QWidget>();
    // Without this a child widget leaves its background unpainted and the parent's shows through
    // instead of the colour.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A default QSize is -1 by -1 and so not valid, which leaves the widget free to be resized.
    if (fixed.isValid()) {
        widget->setFixedSize(fixed);
    }
    return widget;
}

// Gives each test a temporary folder of its own, which is removed with the fixture, and one way to
// run scenes and get the printed text back.
class SnapshotsTest : public testing::Test {
protected:
    QString run(const QString& folder, const Snapshots::SceneRenderer& scenes, int expectedStatus) {
        QString output;
        QTextStream stream(&output);
        // An EXPECT rather than an ASSERT, because an ASSERT can only be used in a function that
        // returns void.
        EXPECT_EQ(Snapshots::run(folder, scenes, stream), expectedStatus) << output.toStdString();
        return output;
    }

    QTemporaryDir temporary;
};

TEST_F(SnapshotsTest, WritesAndListsThePicturesInOrderKeepingOtherFiles) {
    // The folder and a foreign file exist beforehand, to show that a run adds to a folder and does
    // not clear it.
    const QString folder = temporary.filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile other(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    const QString output = run(
        folder,
        [](const QDir& into) -> velmo::core::Expected<QStringList, SnapshotError> {
            for (const char* name : {"first.png", "second.png"}) {
                // The first picture that cannot be written ends the scenes, and its error goes to
                // the runner in place of the list of names.
                if (auto written = Snapshots::render(swatch(Qt::red), {40, 30}, ColorScheme::light,
                                                     QString::fromLatin1(name), into);
                    !written) {
                    return velmo::core::Unexpected{written.error()};
                }
            }
            return QStringList{QStringLiteral("first.png"), QStringLiteral("second.png")};
        },
        0);

    // The count and the names come from the list the lambda returns, in its order.
    EXPECT_EQ(output, QStringLiteral("Rendered 2 snapshots to %1\n  first.png\n  second.png\n").arg(folder));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_EQ(QImage(folder + QStringLiteral("/second.png")).size(), QSize(40, 30));
}

TEST_F(SnapshotsTest, CreatesMissingFoldersRelativeToTheWorkingDirectory) {
    // The working directory belongs to the whole process, so it is put back right after the run,
    // before the checks.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temporary.path()));
    // Scenes that return no names still count as a success, and the folder is made all the same.
    const QString output = run(
        QStringLiteral("new/pictures"), [](const QDir&) { return QStringList(); }, 0);
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(temporary.filePath(QStringLiteral("new/pictures"))).exists());
    // The folder was given as a relative path but is reported as an absolute one.
    EXPECT_EQ(output, QStringLiteral("Rendered 0 snapshots to %1\n")
                          .arg(temporary.filePath(QStringLiteral("new/pictures"))));
}

TEST_F(SnapshotsTest, AFailureIsReportedAndEarlierPicturesStay) {
    const QString output = run(
        temporary.path(),
        [](const QDir& into) -> velmo::core::Expected<QStringList, SnapshotError> {
            // This picture is already on disk when the scenes fail, and the run must not take it
            // away.
            EXPECT_TRUE(Snapshots::render(swatch(Qt::blue), {20, 20}, ColorScheme::dark,
                                          QStringLiteral("kept.png"), into));
            return velmo::core::Unexpected{
                SnapshotError{QStringLiteral("the demo database could not be opened")}};
        },
        1);
    // The whole output is this one line: a failed run prints no "Rendered" line, not even for the
    // picture that was kept.
    EXPECT_EQ(output, QStringLiteral("Snapshot rendering failed: the demo database could not be opened\n"));
    EXPECT_TRUE(QFile::exists(temporary.filePath(QStringLiteral("kept.png"))));

    // A plain file stands where the folder should be, so the folder cannot be made.
    QFile blocker(temporary.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Stays false only if the runner gives up on the folder before it asks for any scene.
    bool rendered = false;
    const QString blocked = run(
        blocker.fileName(),
        [&](const QDir&) {
            rendered = true;
            return QStringList();
        },
        1);
    EXPECT_TRUE(blocked.startsWith(QStringLiteral("Snapshot rendering failed: "))) << blocked.toStdString();
    EXPECT_FALSE(rendered);
}

TEST_F(SnapshotsTest, RenderCentresAFixedViewInTheSchemeOfThePicture) {
    const QDir folder(temporary.path());
    // A fixed view of 20 by 10 centred in 100 by 50 covers x from 40 to 59 and y from 20 to 29, so
    // (50, 25) lies inside it and (5, 5) in the frame around it.
    ASSERT_TRUE(Snapshots::render(swatch(Qt::red, {20, 10}), {100, 50}, ColorScheme::dark,
                                  QStringLiteral("c.png"), folder));
    const QImage picture(folder.filePath(QStringLiteral("c.png")));
    ASSERT_EQ(picture.size(), QSize(100, 50));
    EXPECT_EQ(picture.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_LT(picture.pixelColor(5, 5).lightnessF(), 0.3) << "the frame is drawn in the dark scheme";

    // Rendering a single picture does not make its folder, unlike a whole run; a missing one comes
    // back as an error with a description.
    const auto unwritable =
        Snapshots::render(swatch(Qt::red), {10, 10}, ColorScheme::light, QStringLiteral("x.png"),
                          QDir(temporary.filePath(QStringLiteral("missing"))));
    ASSERT_FALSE(unwritable);
    EXPECT_FALSE(unwritable.error().description().isEmpty());
}

TEST(DemoDataTest, TheLongTextsHaveTheirLengths) {
    using velmo::app::DemoData;
    const auto transcript = DemoData::meetingTranscript(QStringLiteral("s"), 0);
    const auto answers = DemoData::meetingAnswers(QStringLiteral("s"), 0);
    const auto speech = DemoData::liveSpeech();
    // Answer 0 is the summary and answer 1 the reply to a question, so their order in the demo
    // data matters here.
    const std::pair<const char*, QString> texts[] = {
        {"background", DemoData::background},
        {"briefing", DemoData::briefing},
        {"summary", answers.at(0).content},
        {"answer", answers.at(1).content},
        {"live answer", DemoData::liveAnswer},
        {"first remark", speech.at(0).first.text},
        {"first transcript line", transcript.at(0).text},
        {"second transcript line", transcript.at(1).text},
        {"last transcript line", transcript.at(3).text},
    };
    // Matched to the texts above by position, so a text added there needs its length at the same
    // place. The lengths are UTF-16 code units, as QString counts them.
    const qsizetype lengths[] = {209, 144, 198, 177, 673, 69, 59, 74, 108};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(texts[i].second.size(), lengths[i]) << texts[i].first;
}

TEST(PreviewEnginesTest, AnswerInOnePieceAndAreReadyAtOnce) {
    velmo::core::EventLoopScheduler mainThread;
    PreviewEngine engine(QStringLiteral("Use a token bucket."), mainThread);
    // Empty until the callback has run, which tells "not reported yet" from every reported value.
    std::optional<velmo::core::EngineAvailability> availability;
    const auto check =
        engine.availability([&](velmo::core::EngineAvailability result) { availability = result; });
    QStringList pieces;
    std::optional<AnswerStream::End> end;
    // The request is empty: the preview engine gives the text it was built with and needs nothing
    // from the request.
    const auto stream =
        engine.streamAnswer({}, {.onPiece = [&](const QString& piece) { pieces << piece; },
                                 .onEnd = [&](const AnswerStream::End& result) { end = result; }});
    // Waits for both results, so the test does not depend on which of them arrives first.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return end.has_value() && availability.has_value(); }));
    EXPECT_TRUE(availability->isReady());
    // A list of exactly one entry, so an answer that is split up or sent twice fails.
    EXPECT_EQ(pieces, QStringList{QStringLiteral("Use a token bucket.")});
    EXPECT_EQ(*end, AnswerStream::End::completed());
    EXPECT_EQ(engine.name(), QStringLiteral("On-device model"));
}

TEST(PreviewEnginesTest, PracticeInterviewerRepliesByItsStep) {
    struct Case {
        const char* instructions;
        const QString& reply;
    };
    // The first instructions mention both the screen and PROBLEM: and must get the problem, so
    // that marker has to win over screen sharing. The last mention neither and fall back to the
    // greeting.
    for (const Case& c :
         {Case{"Ask them to share their screen. Then PROBLEM: …", PracticePreviewEngine::problemReply},
          Case{"Ask the candidate to share their screen.", PracticePreviewEngine::shareScreenReply},
          Case{"Open the interview.", PracticePreviewEngine::greetingReply}}) {
        AnswerRequest request;
        request.instructions = QString::fromUtf8(c.instructions);
        EXPECT_EQ(PracticePreviewEngine::reply(request), c.reply) << c.instructions;
    }
    EXPECT_EQ(PracticePreviewEngine::problemReply.size(), 452);
    EXPECT_TRUE(PracticePreviewEngine::problemReply.startsWith(u"SAY: "));
}

TEST(PreviewScreenTest, CapturesTheEditorAsTextAlone) {
    velmo::core::EventLoopScheduler mainThread;
    PreviewScreen screen(mainThread);
    std::optional<velmo::core::ScreenCapturing::Result> result;
    const auto capture =
        screen.capture([&](velmo::core::ScreenCapturing::Result captured) { result = captured; });
    // The result must come later from the event loop, so that a caller already holds the returned
    // object when its callback runs.
    EXPECT_FALSE(result.has_value()) << "reported inside the call";
    ASSERT_TRUE(velmo::test::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->hasValue());
    EXPECT_EQ((*result)->recognizedText, PreviewScreen::editorLine);
    // Neither a decoded image nor JPEG bytes come along; the recognised text is all there is.
    EXPECT_FALSE((*result)->image.has_value());
    EXPECT_TRUE((*result)->jpeg.isEmpty());
}

TEST(DesktopBackdropTest, PaintsWallpaperTilesAndBar) {
    DesktopBackdrop backdrop;
    backdrop.resize(600, 400);
    // Grabbing paints the widget without showing it. The pixel positions below match widget
    // positions at a device pixel ratio of 1.
    const QImage picture = backdrop.grab().toImage();
    const QColor topLeft = picture.pixelColor(2, 2);
    const QColor bottomRight = picture.pixelColor(597, 397);
    EXPECT_LT(topLeft.redF(), topLeft.blueF()) << "blue at the top left";
    EXPECT_GT(bottomRight.redF(), bottomRight.blueF()) << "orange at the bottom right";
    // Both points lie in the same row, 30 pixels apart, so that the tile is compared with
    // wallpaper close to it rather than with a far end of the gradient.
    const QColor wallpaperBesideTile = picture.pixelColor(40, 70);
    const QColor tile = picture.pixelColor(70, 70);
    EXPECT_LT(tile.lightnessF(), wallpaperBesideTile.lightnessF());
    // Measured up from the bottom edge: the bar is sampled at y 313 and the wallpaper below it at
    // y 370.
    const QColor bar = picture.pixelColor(300, 400 - 60 - 27);
    const QColor wallpaperBelowBar = picture.pixelColor(300, 400 - 30);
    EXPECT_LT(bar.lightnessF(), wallpaperBelowBar.lightnessF());
}

} // namespace
