/*
 * Checks the bundled symbol files and the code that draws them in a tint. The list of names is
 * read from the resources at run time, so a newly added symbol is tested without a change here.
 * Each one must parse, fill the requested size and contain no clearly visible pixel of another
 * colour. Other tests cover the names the core asks for, device scaling and unknown names.
 */
#include "Components/SymbolImage.h"
#include "Models/SessionKind.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

QStringList bundledSymbols() {
    QStringList names;
    QDirIterator files(QStringLiteral(":/symbols"));
    while (files.hasNext()) {
        // completeBaseName drops only the last suffix, so a file mic.fill.svg yields the name
        // mic.fill.
        names.append(QFileInfo(files.next()).completeBaseName());
    }
    names.sort();
    return names;
}

TEST(SymbolImageTest, EverySymbolDrawsInExactlyItsTint) {
    const QStringList names = bundledSymbols();
    // With an empty or partial listing the loop below would pass without testing much, so the
    // count is checked first.
    ASSERT_GE(names.size(), 80);
    const QColor tint(0x0B, 0x7F, 0x66);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/symbols/%1.svg").arg(name)).isValid());
        const QImage image =
            SymbolImage::pixmap(name, 24, tint, 1).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(24, 24));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint edge pixels are skipped because premultiplied colours lose precision
                // there: at alpha 40 one step is already worth about 6 of 255.
                if (pixel.alpha() > 40) {
                    ++painted;
                    EXPECT_TRUE(
                        velmo::test::colorsNear(QColor(pixel.red(), pixel.green(), pixel.blue()), tint, 8))
                        << x << "," << y;
                }
            }
        }
        EXPECT_GT(painted, 12);
    }
}

TEST(SymbolImageTest, TheSymbolsOfTheCoresRecordsAreBundled) {
    for (const velmo::core::SessionKind kind : velmo::core::allCases<velmo::core::SessionKind>()) {
        EXPECT_TRUE(SymbolImage::exists(velmo::core::symbolName(kind)))
            << velmo::core::symbolName(kind).toStdString();
    }
}

TEST(SymbolImageTest, ScalesWithTheDeviceAndDrawsNothingForAnUnknownName) {
    // The size is in logical pixels: 16 at a device ratio of 2 gives a 32 pixel image.
    const QPixmap sharp = SymbolImage::pixmap(QStringLiteral("mic.fill"), 16, Qt::black, 2);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);

    EXPECT_FALSE(SymbolImage::exists(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(SymbolImage::exists(QString()));
    EXPECT_TRUE(SymbolImage::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black, 1).isNull());
    QImage canvas(20, 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before painted pixels can be
    // counted.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    SymbolImage::paint(painter, QRectF(0, 0, 20, 20), QStringLiteral("no.such.symbol"), Qt::black);
    painter.end();
    EXPECT_EQ(velmo::test::countOf(canvas, [](const QColor& c) { return c.alpha() > 0; }), 0);
}

} // namespace
