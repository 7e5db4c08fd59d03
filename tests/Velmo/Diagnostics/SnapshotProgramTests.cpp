/*
 * Starts the program at VELMO_SNAPSHOT_PROGRAM with `--snapshots` and a folder, then judges the
 * pictures it leaves there. One table of scenes drives the checks: its order is the order expected
 * in the program's listing, and its sizes, schemes and regions are what the pictures are held to.
 * Each picture is loaded back from disk, sampled for brightness and colour count, and kept for one
 * contact sheet. A picture that cannot be loaded ends the test before that sheet is written.
 */
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QSize>
#include <gtest/gtest.h>

namespace {

struct Scene {
    const char* name;
    // The exact size in pixels; for a picture that grows, its exact width and its least height.
    QSize size;
    // How the scene looks: the overlay follows its own theme, whatever the picture's scheme.
    bool dark;
    // Where the look is judged; empty for the whole picture.
    QRect judged = {};
    // The picture grows to show its whole page when the page is taller than `size`.
    bool growsToItsPage = false;
};

// Every picture of the run, in the order it is written.
const Scene scenes[] = {
    {"overlay-answer-dark.png", {1440, 860}, true},
    {"overlay-transcript-chat-light.png", {1440, 860}, false, {130, 60, 1180, 480}},
    {"overlay-bottom-right-autoanswer.png", {1440, 860}, true},
    {"overlay-hidden.png", {1440, 860}, true},
    {"overlay-position-picker.png", {1440, 860}, true},
    {"overlay-practice-share-screen.png", {1440, 860}, true},
    {"overlay-practice-coding.png", {1440, 860}, true},
    {"shell-sessions.png", {1000, 690}, false},
    {"shell-sessions-dark.png", {1000, 690}, true},
    {"shell-review-live.png", {1000, 690}, false},
    {"shell-editor-details.png", {880, 900}, false},
    {"shell-editor-preferences.png", {880, 900}, false},
    {"shell-connect.png", {1000, 690}, false},
    {"practice-setup.png", {560, 760}, false},
    {"shell-review-transcript.png", {800, 620}, false},
    {"shell-review-notes.png", {800, 620}, false},
    {"shell-review-answers-dark.png", {800, 620}, true},
    {"shell-backgrounds.png", {1000, 690}, false},
    {"shell-settings.png", {1000, 2150}, false, {}, true},
    {"shell-empty.png", {1000, 690}, false},
    {"signin-email.png", {1000, 690}, false},
    {"signin-code-dark.png", {1000, 690}, true},
    {"shell-settings-account.png", {1000, 900}, false},
    // The light glass of the prompt, not the painted desktop around it.
    {"meeting-prompt.png", {360, 150}, false, {40, 35, 280, 80}},
};

// Mean luminance (0 to 1) and the number of distinct colours, on a sampling grid.
struct Sampled {
    double luminance = 0;
    qsizetype colours = 0;
};

// Needs an image with at least one pixel, since the sum is divided by the number of samples; the
// test turns away null pictures first.
Sampled sample(const QImage& image) {
    Sampled result;
    QSet<QRgb> colours;
    double sum = 0;
    int count = 0;
    // Every third pixel both ways is about a ninth of the work: a 280 by 80 region gives 94 by 27
    // samples.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QColor colour = image.pixelColor(x, y);
            colours.insert(colour.rgb());
            // The Rec. 709 weights add up to 1, so white gives 1 and black 0, while pure green
            // alone gives 0.7152.
            sum += 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
            ++count;
        }
    }
    result.luminance = sum / count;
    result.colours = colours.size();
    return result;
}

// All pictures scaled into one sheet, four to a row, for a look at the whole run.
void writeContactSheet(const QList<QImage>& pictures, const QString& path) {
    constexpr int cell = 360;
    constexpr int columns = 4;
    // Rounds up, so that a last row that is not full still gets its place: 24 pictures take 6
    // rows, 25 would take 7.
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < pictures.size(); ++i) {
        // Fitting into 352 pixels leaves at least 4 on each side: a 1440 by 860 picture becomes
        // 352 by 210 and is drawn 4 from the left and 75 from the top of its cell.
        const QImage scaled =
            pictures[i].scaled(cell - 8, cell - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QPoint cellOrigin((i % columns) * cell, (i / columns) * cell);
        painter.drawImage(cellOrigin + QPoint((cell - scaled.width()) / 2, (cell - scaled.height()) / 2),
                          scaled);
    }
    painter.end();
    sheet.save(path);
}

TEST(SnapshotProgramTest, RendersEveryScene) {
    const QDir folder(QStringLiteral(VELMO_SNAPSHOT_FOLDER));
    QProcess program;
    // Errors go straight to the console, so standard output holds the listing alone and can be
    // compared as a whole.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELMO_SNAPSHOT_PROGRAM), {QStringLiteral("--snapshots"), folder.path()});
    ASSERT_TRUE(program.waitForFinished(180'000)) << "the snapshots did not finish";
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    ASSERT_EQ(program.exitCode(), 0) << output.toStdString();

    // The 24 is written out and must change together with the number of rows in the table.
    QStringList expected{QStringLiteral("Rendered 24 snapshots to ") + folder.absolutePath()};
    for (const Scene& scene : scenes) {
        expected.append(QStringLiteral("  ") + QLatin1String(scene.name));
    }
    EXPECT_EQ(output, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    QList<QImage> pictures;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const QImage picture(folder.filePath(QLatin1String(scene.name)));
        ASSERT_FALSE(picture.isNull());
        if (scene.growsToItsPage) {
            EXPECT_EQ(picture.width(), scene.size.width());
            EXPECT_GE(picture.height(), scene.size.height());
        } else {
            EXPECT_EQ(picture.size(), scene.size);
        }
        // Counted on the whole picture even when only a region is judged for brightness; 17
        // sampled colours are the least that pass.
        EXPECT_GT(sample(picture).colours, 16) << "blank or nearly a single colour";
        const Sampled sampled = sample(scene.judged.isEmpty() ? picture : picture.copy(scene.judged));
        if (scene.dark) {
            EXPECT_LT(sampled.luminance, 0.5);
        } else {
            EXPECT_GT(sampled.luminance, 0.5);
        }
        pictures.append(picture);
    }
    // Written beside the snapshot folder, not into it.
    writeContactSheet(pictures, folder.filePath(QStringLiteral("../snapshots-contact-sheet.png")));
}

} // namespace
