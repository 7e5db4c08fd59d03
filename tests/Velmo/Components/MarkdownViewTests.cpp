/*
 * Renders Markdown through the real view and checks the block widgets, their texts and the pixels
 * they draw. Tests build a view inside a helper window that repeats the layout until the height
 * settles, look up block widgets by index, and measure ink or colour inside a widget's frame in
 * the rendered image. Expected colours come from the theme, composed over the window's background
 * where they are translucent. The later tests feed text in pieces and compare the result with a
 * view given the whole text at once. The clipboard and the desktop's link handlers are shared by
 * the process, so the tests that use them set them up first.
 */
#include "Components/CodeBlockView.h"
#include "Components/CopyButton.h"
#include "Components/MarkdownListView.h"
#include "Components/MarkdownQuoteView.h"
#include "Components/MarkdownText.h"
#include "Components/MarkdownView.h"
#include "Components/SchemePalette.h"
#include "Components/SidewaysScrollArea.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::composed;
using velmo::test::renderWidget;

namespace {

// A view on an opaque window of its scheme, laid out at `width`.
class Shown {
    // Declared before `view`, because the view is created with this window as its parent. The
    // window deletes the view when it is destroyed.
    QWidget window_;

public:
    // The scheme is applied before the first layout, so the view is measured and drawn with the
    // final palette.
    Shown(const QString& markdown, qreal fontSize, int width = 560, ColorScheme scheme = ColorScheme::dark)
        : view(new MarkdownView(markdown, fontSize, &window_)), width_(width) {
        SchemePalette::apply(&window_, scheme);
        window_.setAutoFillBackground(true);
        layOut();
    }

    // Until the height the blocks ask for at the width stays the same.
    void layOut() {
        window_.show();
        // Bounded, so that heights which never settle end the loop instead of hanging the test. A
        // change of size takes at least two rounds: one to resize and one to find the size
        // unchanged.
        for (int round = 0; round < 4; ++round) {
            window_.ensurePolished();
            // Delivers pending layout requests from changed blocks first; otherwise the height
            // below could be computed from stale size hints.
            QCoreApplication::sendPostedEvents();
            view->layout()->activate();
            // The result is negative when nothing in the layout depends on the width; the plain
            // size hint gives the height then.
            const int wanted = view->layout()->totalHeightForWidth(width_);
            const int height = wanted >= 0 ? wanted : view->layout()->totalSizeHint().height();
            if (view->size() == QSize(width_, height)) {
                return;
            }
            window_.resize(width_, height);
            view->setGeometry(0, 0, width_, height);
        }
    }
    void setWidth(int width) {
        width_ = width;
        layOut();
    }
    QImage image() {
        // Settles the layout again, since the Markdown may have changed after the constructor ran.
        // Some tests call image() just for this and drop the picture.
        layOut();
        return renderWidget(window_);
    }
    QColor background() const { return window_.palette().color(QPalette::Window); }
    // `widget`'s frame in the image.
    QRect frameOf(const QWidget* widget) const {
        // Valid for the layout as it is now, so take the frame after image() or setWidth(), not
        // before.
        return QRect(widget->mapTo(&window_, QPoint(0, 0)), widget->size());
    }

    MarkdownView* view;

private:
    int width_;
};

// One channel being off by more than `by` is enough. The default of 40 passes over faint
// antialiased edges, and alpha is not looked at.
bool differs(const QColor& a, const QColor& b, int by = 40) {
    return std::abs(a.red() - b.red()) > by || std::abs(a.green() - b.green()) > by ||
           std::abs(a.blue() - b.blue()) > by;
}

// The bounds of what is drawn inside `area` over `background`.
QRect inkIn(const QImage& image, const QRect& area, const QColor& background) {
    // Starts null and stays null when nothing is drawn, which callers can test with isNull().
    // Uniting a null rectangle with a pixel gives just that pixel.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (differs(image.pixelColor(x, y), background)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Measures how much is drawn rather than how far it reaches, which tells bold or struck text from
// plain text. The area is not clipped, so it must lie inside the image.
int inkCount(const QImage& image, const QRect& area, const QColor& background) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += differs(image.pixelColor(x, y), background) ? 1 : 0;
        }
    }
    return count;
}

// Pixels of `area` within `tolerance` of `color`.
int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += colorsNear(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// Returns null after recording a failure if the block is missing or of another type. ASSERT_NE
// cannot be used here because it needs a function returning void, so callers assert the pointer
// themselves before using it.
template <typename T> T* blockAs(const MarkdownView& view, qsizetype index) {
    auto* block = qobject_cast<T*>(view.blockView(index));
    EXPECT_NE(block, nullptr) << "block " << index;
    return block;
}

// The text a reader sees in a block of inline Markdown.
QString shownText(const MarkdownText& text) {
    // The label's text is HTML, so entities such as &lt; have to be turned back into characters
    // before comparing with what was typed.
    QTextDocument document;
    document.setHtml(text.text());
    return document.toPlainText();
}

TEST(MarkdownViewTest, HeadingsScaleFromTheBaseSizeAndAreSemibold) {
    for (const qreal base : {14.0, 19.0}) {
        const QString text = QStringLiteral("Heading words");
        // The single argument replaces each %1, which gives seven blocks with the same words:
        // headings at indexes 0 to 5 and the paragraph at 6. Equal words make their drawn widths
        // comparable.
        Shown shown(QStringLiteral("# %1\n## %1\n### %1\n#### %1\n##### %1\n###### %1\n%1").arg(text), base);
        const QImage image = shown.image();
        // Sizes are rounded to whole pixels: base 14 gives 18, 17 and then 15 for levels 3 to 6;
        // base 19 gives 25, 22 and 20.
        const qreal factors[] = {1.32, 1.18, 1.06, 1.06, 1.06, 1.06};
        std::vector<int> widths;
        for (int level = 1; level <= 6; ++level) {
            SCOPED_TRACE(QStringLiteral("level %1 at %2").arg(level).arg(base).toStdString());
            auto* heading = blockAs<MarkdownText>(*shown.view, level - 1);
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(heading->font().pixelSize(), std::lround(base * factors[level - 1]));
            EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
            widths.push_back(inkIn(image, shown.frameOf(heading), shown.background()).width());
        }
        auto* paragraph = blockAs<MarkdownText>(*shown.view, 6);
        ASSERT_NE(paragraph, nullptr);
        EXPECT_EQ(paragraph->font().weight(), QFont::Normal);
        const int body = inkIn(image, shown.frameOf(paragraph), shown.background()).width();
        // Drawn, not just set: each level is wider than the next, down to the body text.
        EXPECT_GT(widths[0], widths[1]);
        EXPECT_GT(widths[1], widths[2]);
        // Levels 3 and 6 share the factor 1.06, so the same words come out equally wide.
        EXPECT_EQ(widths[2], widths[5]);
        EXPECT_GT(widths[5], body);
    }
}

TEST(MarkdownViewTest, OrderedItemsShowTheirWrittenNumbersOrTheirPosition) {
    const struct {
        const char* markdown;
        std::vector<const char*> markers;
    } cases[] = {
        {"3. Three\n7. Seven", {"3.", "7."}},
        // A numeral that is not a plain decimal one gives no number: the position counts from 1.
        {"3. Three\n\u0667. Seven\n9. Nine", {"3.", "2.", "9."}},
        {"- one\n- two", {"\u2022", "\u2022"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        Shown shown(QString::fromUtf8(c.markdown), 14);
        auto* list = blockAs<MarkdownListView>(*shown.view, 0);
        ASSERT_NE(list, nullptr);
        // Asserted rather than expected, because the loop below indexes the markers by row.
        ASSERT_EQ(list->rowCount(), qsizetype(c.markers.size()));
        for (qsizetype row = 0; row < list->rowCount(); ++row) {
            EXPECT_EQ(list->markerLabel(row)->text(), QString::fromUtf8(c.markers[std::size_t(row)]));
        }
    }
}

TEST(MarkdownViewTest, NestedItemsAreIndentedAndBulletsAreAccentColoured) {
    // The same word on each level, so the left edges of the ink differ by the indentation alone
    // and not by the shape of the first letter.
    Shown shown(QStringLiteral("- item\n  - item\n    - item"), 14);
    const QImage image = shown.image();
    auto* list = blockAs<MarkdownListView>(*shown.view, 0);
    ASSERT_NE(list, nullptr);
    // Nested items are rows of the one list view, not lists of their own.
    ASSERT_EQ(list->rowCount(), 3);
    const QColor accent = Theme::accent().resolved(ColorScheme::dark);
    std::vector<int> textStarts;
    for (qsizetype row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The bullet's column is at least 0.7 × the base size wide.
        EXPECT_GE(list->markerLabel(row)->width(), 10);
        const QRect bullet = shown.frameOf(list->markerLabel(row));
        EXPECT_GT(countNear(image, bullet, accent, 12), 2);
        // Measured from the drawn letters rather than from the widget's frame, so padding inside
        // the label counts too.
        textStarts.push_back(inkIn(image, shown.frameOf(list->itemText(row)), shown.background()).left());
    }
    // 14 × 1.2 per level: 16.8 and 33.6 points.
    EXPECT_NEAR(textStarts[1] - textStarts[0], 16.8, 1);
    EXPECT_NEAR(textStarts[2] - textStarts[0], 33.6, 1);

    // Numbers are right-aligned in a column at least 1.3 × the base size wide, in the secondary colour.
    Shown numbered(QStringLiteral("1. One\n2. Two"), 14);
    const QImage numbers = numbered.image();
    auto* ordered = blockAs<MarkdownListView>(*numbered.view, 0);
    ASSERT_NE(ordered, nullptr);
    const QRect column = numbered.frameOf(ordered->markerLabel(0));
    // 1.3 × 14 is 18.2, hence at least 18 whole pixels.
    EXPECT_GE(column.width(), 18);
    const QRect one = inkIn(numbers, column, numbered.background());
    // The ink ends within 2 pixels of the column's right edge and begins more than 3 pixels after
    // its left edge. Together these rule out a number that is left-aligned or fills the column.
    EXPECT_GE(one.right(), column.right() - 2);
    EXPECT_GT(one.left(), column.left() + 3);
    // Looks at the whole list, so neither the numbers nor the item texts may use the accent
    // colour.
    EXPECT_EQ(countNear(numbers, numbered.frameOf(ordered), accent, 12), 0);
}

TEST(MarkdownViewTest, QuotesHaveAnAccentBarAndRulesADivider) {
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Shown shown(QStringLiteral("> Quoted words that go on\n\n---\n\nAfter"), 14, 560, scheme);
        const QImage image = shown.image();
        auto* quote = blockAs<MarkdownQuoteView>(*shown.view, 0);
        ASSERT_NE(quote, nullptr);
        const QRect frame = shown.frameOf(quote);
        // The bar is translucent, so the colour to look for is the accent at 0.7 laid over the
        // window's background.
        const QColor bar = composed(Theme::accent().withOpacity(0.7).resolved(scheme), shown.background());
        // Three columns at three heights: the bar is 3 pixels wide and runs nearly the full height
        // of the quote.
        for (const int x : {0, 1, 2}) {
            for (const int y : {frame.top() + 3, frame.center().y(), frame.bottom() - 3}) {
                EXPECT_TRUE(colorsNear(image.pixelColor(frame.left() + x, y), bar, 4))
                    << x << "," << y << " " << testing::PrintToString(image.pixelColor(frame.left() + x, y));
            }
        }
        // 9 points of space after the bar; the text is in the secondary colour.
        EXPECT_TRUE(inkIn(image, QRect(frame.left() + 3, frame.top(), 9, frame.height()), shown.background())
                        .isNull());
        EXPECT_EQ(quote->text()->text().contains(Theme::secondary().resolved(scheme).name(QColor::HexArgb)),
                  true);

        QWidget* rule = shown.view->blockView(1);
        const QRect ruleFrame = shown.frameOf(rule);
        const QColor line = composed(Theme::separator().resolved(scheme), shown.background());
        int lineRows = 0;
        for (int y = ruleFrame.top(); y <= ruleFrame.bottom(); ++y) {
            // A row counts when it has the line's colour both at the centre and close to the left
            // edge, so a short mark in the middle would not pass as a divider.
            if (colorsNear(image.pixelColor(ruleFrame.center().x(), y), line, 2) &&
                colorsNear(image.pixelColor(ruleFrame.left() + 1, y), line, 2)) {
                ++lineRows;
            }
        }
        EXPECT_EQ(lineRows, 1);
        // 2 points of space above and below the line.
        EXPECT_EQ(ruleFrame.height(), 5);
    }
}

TEST(MarkdownViewTest, CodeBlocksAreCaptionedByTheirLanguage) {
    const struct {
        const char* fence;
        // The caption is the first word after the fence, in lower case; extra words are dropped,
        // and a bare fence gives "code".
        const char* caption;
    } cases[] = {{"```", "code"}, {"```Python", "python"}, {"~~~C++ extra words", "c++"}};
    // Each fence is closed by its own kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fence);
        const QString fence = QString::fromUtf8(c.fence);
        // The first three characters are the fence itself without the language, so a tilde fence
        // is closed by tildes.
        Shown shown(fence + QStringLiteral("\nprint(1)\n") + fence.first(3), 14);
        auto* code = blockAs<CodeBlockView>(*shown.view, 0);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->captionLabel()->text(), QString::fromUtf8(c.caption));
        // The line break before the closing fence is not part of the code.
        EXPECT_EQ(code->code(), QStringLiteral("print(1)"));
    }
}

TEST(MarkdownViewTest, CodeBlockPlatesAreDarkerByScheme) {
    // The numbers are the alpha of a black plate out of 255: 89 is about 35 percent for dark and
    // 13 about 5 percent for light.
    for (const auto& [scheme, alpha] :
         {std::pair{ColorScheme::dark, 89}, std::pair{ColorScheme::light, 13}}) {
        Shown shown(QStringLiteral("```\nx\n```"), 14, 400, scheme);
        const QImage image = shown.image();
        const QRect frame = shown.frameOf(shown.view->blockView(0));
        // Inside the hairline, right of the caption: only the plate.
        const QColor plate = image.pixelColor(frame.center().x(), frame.top() + 4);
        EXPECT_TRUE(colorsNear(plate, composed(QColor(0, 0, 0, alpha), shown.background()), 2))
            << testing::PrintToString(plate);
    }
}

TEST(MarkdownViewTest, LongCodeLinesScrollSidewaysWhileParagraphsWrap) {
    const QString longLine = QStringLiteral("let total = values.map { $0 * 2 }.reduce(0, +) ").repeated(8);
    // Both places of %1 get the same long line, once as code and once as a paragraph, so the two
    // ways of handling width can be compared at 320.
    Shown shown(QStringLiteral("```swift\n%1\n```\n\n```swift\nshort\n```\n\n%1").arg(longLine), 14, 320);
    shown.image();
    auto* wide = blockAs<CodeBlockView>(*shown.view, 0);
    auto* narrow = blockAs<CodeBlockView>(*shown.view, 1);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    // Each block holds one line of code, so equal heights show that the long line did not wrap and
    // that no scroll bar takes up room below it.
    EXPECT_EQ(wide->height(), narrow->height());
    QScrollBar* sideways = wide->codeArea()->horizontalScrollBar();
    EXPECT_GT(sideways->maximum(), 1000);
    EXPECT_EQ(narrow->codeArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(sideways->isVisible());

    // Read before the width changes, because setWidth lays the view out again.
    const int wrappedHeight = shown.view->blockView(2)->height();
    shown.setWidth(1400);
    // 1400 is more than four times 320, so the paragraph should need fewer than half as many
    // lines.
    EXPECT_LT(shown.view->blockView(2)->height(), wrappedHeight / 2);
    EXPECT_EQ(wide->height(), narrow->height());
}

TEST(MarkdownViewTest, CopyCodePutsExactlyTheCodeOnTheClipboardAndSaysCopiedFor1point6Seconds) {
    const QString code = QStringLiteral("def f(x):\n    return x * 2");
    Shown shown(QStringLiteral("Before\n\n```python\n%1\n```").arg(code), 14);
    auto* block = blockAs<CodeBlockView>(*shown.view, 1);
    ASSERT_NE(block, nullptr);
    CopyButton* copy = block->copyButton();
    EXPECT_FALSE(copy->showsCopied());
    // Emptied first, so that the code found afterwards can only have come from the click.
    QApplication::clipboard()->clear();

    // Started before the click, so the measured time cannot come out shorter than the time the
    // label was shown.
    QElapsedTimer clock;
    clock.start();
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), code);
    EXPECT_TRUE(copy->showsCopied());
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copied"));
    // A second press half-way starts a wait of its own; the first one still ends it.
    while (clock.elapsed() < 800) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    copy->click();
    // The limit of 5 seconds ends the loop if the label never changes back; the upper bound below
    // then fails.
    while (copy->showsCopied() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const qint64 shownFor = clock.elapsed();
    // The lower bound leaves 10 ms below 1600. If the second press at 800 ms had restarted the
    // wait, the label would have lasted until about 2400, beyond the upper bound of 2300.
    EXPECT_GE(shownFor, 1590);
    EXPECT_LT(shownFor, 2300);
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy code"));
}

TEST(MarkdownViewTest, InlineMarkupIsDrawn) {
    const QColor accent = Theme::accent().resolved(ColorScheme::dark);
    // Renders one snippet in a view of its own and returns the bounds and the amount of its ink.
    // Accent pixels are counted only when a pointer is passed.
    const auto shownInk = [](const QString& markdown, int* accentPixels = nullptr) {
        Shown shown(markdown, 16);
        const QImage image = shown.image();
        const QRect frame = shown.frameOf(shown.view->blockView(0));
        if (accentPixels) {
            *accentPixels = countNear(image, frame, Theme::accent().resolved(ColorScheme::dark), 16);
        }
        return std::pair{inkIn(image, frame, shown.background()), inkCount(image, frame, shown.background())};
    };
    const auto [plainBounds, plainInk] = shownInk(QStringLiteral("mmmm iiii"));
    const auto [boldBounds, boldInk] = shownInk(QStringLiteral("**mmmm iiii**"));
    // The letters are the same, so heavier strokes must account for at least 15 percent more ink.
    EXPECT_GT(boldInk, plainInk * 1.15);
    const auto [codeBounds, codeInk] = shownInk(QStringLiteral("`mmmm iiii`"));
    // Monospaced: the narrow letters take as much room as the wide ones.
    EXPECT_NE(codeBounds.width(), plainBounds.width());
    const auto [italicBounds, italicInk] = shownInk(QStringLiteral("*mmmm iiii*"));
    EXPECT_NE(italicBounds, plainBounds);
    const auto [struckBounds, struckInk] = shownInk(QStringLiteral("~~mmmm iiii~~"));
    // The line through the text adds roughly one pixel per column, less where it crosses strokes
    // already drawn; half the text's width is therefore a cautious minimum.
    EXPECT_GT(struckInk, plainInk + plainBounds.width() / 2);

    int linked = 0;
    shownInk(QStringLiteral("[mmmm](https://example.com)"), &linked);
    EXPECT_GT(linked, 20);
    int unlinked = 0;
    // A destination that is not accepted as a link leaves no accent-coloured pixels, in contrast
    // to the web address above.
    shownInk(QStringLiteral("[mmmm](javascript:alert(1))"), &unlinked);
    EXPECT_EQ(unlinked, 0);
    (void)accent;
}

// Records the links the desktop was asked to open.
class LinkRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Called by its name through QDesktopServices, so it has to be a slot of a Q_OBJECT class.
    // That is also why the .moc file is included at the end.
    void open(const QUrl& url) { opened.append(url); }
};

TEST(MarkdownViewTest, UnsafeMarkupAndLinksAreInertText) {
    const QStringList typed = {QStringLiteral("<img src=file:///etc/passwd>"),
                               QStringLiteral("[x](file:///etc/passwd)"),
                               QStringLiteral("[x](javascript:alert(1))")};
    Shown shown(typed.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n[safe](https://example.com/page)"),
                14);
    const QImage image = shown.image();
    LinkRecorder recorder;
    // With a handler for each scheme used here, an opened link ends up in the recorder instead of
    // starting a program on the desktop.
    for (const QString& scheme :
         {QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("javascript")}) {
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    for (qsizetype index = 0; index < typed.size(); ++index) {
        SCOPED_TRACE(typed[index].toStdString());
        auto* text = blockAs<MarkdownText>(*shown.view, index);
        ASSERT_NE(text, nullptr);
        // The source must be readable character for character. Since a real tag would vanish from
        // the plain text, the two checks below also look for tags in the HTML.
        EXPECT_EQ(shownText(*text), typed[index]);
        EXPECT_FALSE(text->text().contains(QStringLiteral("<a ")));
        EXPECT_FALSE(text->text().contains(QStringLiteral("<img")));
        // Drawn as text, in the text colour only.
        EXPECT_GT(inkCount(image, shown.frameOf(text), shown.background()), 50);
        EXPECT_EQ(countNear(image, shown.frameOf(text), Theme::accent().resolved(ColorScheme::dark), 16), 0);
        // Even a forged activation opens nothing but web and mail addresses.
        emit text->linkActivated(QStringLiteral("file:///etc/passwd"));
        emit text->linkActivated(QStringLiteral("javascript:alert(1)"));
    }
    auto* safe = blockAs<MarkdownText>(*shown.view, 3);
    ASSERT_NE(safe, nullptr);
    emit safe->linkActivated(QStringLiteral("https://example.com/page"));
    // Handlers are registered for the whole process, so they are removed before the local recorder
    // is destroyed.
    for (const QString& scheme :
         {QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("javascript")}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
    // Exact equality: of the six forged activations in the loop none may arrive, and the web
    // address arrives once.
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});
}

TEST(MarkdownViewTest, StreamedTextKeepsTheBlocksBeforeTheChange) {
    Shown shown(QStringLiteral("# Title\n\nFirst paragraph.\n\nSecond"), 14);
    shown.image();
    // Guarded: a replaced widget's successor may well be given the same address.
    const QPointer<QWidget> title = shown.view->blockView(0);
    const QPointer<QWidget> first = shown.view->blockView(1);
    const QPointer<QWidget> second = shown.view->blockView(2);
    const QRect titleFrame = title->geometry();
    const QRect firstFrame = first->geometry();

    // The paragraph grows but stays a paragraph, so its widget is kept and given the new text.
    shown.view->setMarkdown(QStringLiteral("# Title\n\nFirst paragraph.\n\nSecond grows"));
    shown.image();
    EXPECT_EQ(shown.view->blockView(0), title);
    EXPECT_EQ(shown.view->blockView(1), first);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(shown.view->blockView(2), second);
    EXPECT_EQ(shownText(*static_cast<MarkdownText*>(second.data())), QStringLiteral("Second grows"));

    shown.view->setMarkdown(
        QStringLiteral("# Title\n\nFirst paragraph.\n\nSecond grows\n\n- an item\n- and"));
    shown.image();
    ASSERT_EQ(shown.view->blocks().size(), 4u);
    ASSERT_FALSE(title.isNull());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(shown.view->blockView(0), title);
    EXPECT_EQ(shown.view->blockView(1), first);
    // The blocks above must not shift either when new ones are added below them.
    EXPECT_EQ(title->geometry(), titleFrame);
    EXPECT_EQ(first->geometry(), firstFrame);
    auto* list = blockAs<MarkdownListView>(*shown.view, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 2);

    // The last paragraph turns into a code block: only its widget is replaced.
    shown.view->setMarkdown(QStringLiteral("# Title\n\nFirst paragraph.\n\n```\nSecond"));
    ASSERT_EQ(shown.view->blocks().size(), 3u);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(shown.view->blockView(1), first);
    EXPECT_NE(qobject_cast<CodeBlockView*>(shown.view->blockView(2)), nullptr);
}

// Every label inside a block's widget, in order, with its text: what the block shows.
QStringList labelsOf(const QWidget& block) {
    // The class name comes first, so two blocks of different kinds with equal texts do not compare
    // as equal.
    QStringList labels{QString::fromLatin1(block.metaObject()->className())};
    for (const QLabel* label : block.findChildren<QLabel*>()) {
        labels.append(label->text());
    }
    // findChildren looks at descendants only, so a block that is itself a label has to be added
    // separately.
    if (const auto* label = qobject_cast<const QLabel*>(&block)) {
        labels.append(label->text());
    }
    return labels;
}

TEST(MarkdownViewTest, TextStreamedInPiecesShowsWhatTheWholeTextShows) {
    // Chosen so that a piece can end at an awkward place: between \r and \n, inside a surrogate
    // pair or a joined emoji, within a fence or a table row, or where a list marker could still
    // become a rule.
    const QString texts[] = {
        QStringLiteral("# Plan\r\n\r\nStart with **the goal**, then `measure`.\r\nMore of it.\r\n\r\n"
                       "1. First\r\n2. Second\r\n  - nested\r\n    and continued\r\n\r\n---\r\n> quoted\r\n"),
        QStringLiteral(
            "Grüße 日本語 😀 👩‍💻 café\n\n```python\nprint('x')\n\n# not a heading\n```\n"
            "after the fence\n- a\n- - -\n- b\n~~~\nunclosed"),
        QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n## Table above\n\n* one\n3. two\n12) three\n"),
    };
    // A fixed seed gives the same cuts on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (const QString& text : texts) {
        for (int round = 0; round < 5; ++round) {
            Shown streamed(QString(), 14);
            for (qsizetype at = 0; at < text.size();) {
                // Pieces are 1 to 8 UTF-16 units long, since the upper bound is exclusive; the
                // minimum keeps the last piece inside the text.
                const qsizetype length = std::min(text.size() - at, qsizetype(random.bounded(1, 9)));
                // Both ways in: the tail alone, and the whole text that goes on from the shown one.
                if (random.bounded(2) == 0) {
                    streamed.view->appendMarkdown(QStringView(text).sliced(at, length));
                } else {
                    streamed.view->setMarkdown(text.first(at + length));
                }
                at += length;
            }
            Shown whole(text, 14);
            ASSERT_EQ(streamed.view->markdown(), text);
            // Compared before the widgets: the loop below uses the same index in both views and
            // relies on equal block counts.
            ASSERT_TRUE(streamed.view->blocks() == whole.view->blocks()) << text.toStdString();
            for (std::size_t index = 0; index < whole.view->blocks().size(); ++index) {
                EXPECT_EQ(labelsOf(*streamed.view->blockView(qsizetype(index))),
                          labelsOf(*whole.view->blockView(qsizetype(index))))
                    << "block " << index << " of " << text.toStdString();
            }
            // The strictest check comes last: the two pictures must match pixel for pixel, spacing
            // between blocks included.
            EXPECT_EQ(streamed.image(), whole.image()) << text.toStdString();
        }
    }
}

TEST(MarkdownViewTest, AnotherTextStartsOver) {
    Shown shown(QStringLiteral("# Title\n\nFirst paragraph.\n\n- item"), 14);
    // The new text does not continue the old one, so nothing of the title or the list may remain.
    // A freshly built view serves as the reference for blocks, labels and picture.
    shown.view->setMarkdown(QStringLiteral("Only a paragraph"));
    Shown whole(QStringLiteral("Only a paragraph"), 14);
    ASSERT_TRUE(shown.view->blocks() == whole.view->blocks());
    EXPECT_EQ(labelsOf(*shown.view->blockView(0)), labelsOf(*whole.view->blockView(0)));
    EXPECT_EQ(shown.image(), whole.image());
}

} // namespace

#include "MarkdownViewTests.moc"
