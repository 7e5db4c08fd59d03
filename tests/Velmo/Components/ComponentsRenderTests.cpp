/*
 * Checks the small shared widgets one by one: that labels show their text as written, that layouts
 * fit their texts at several widths, and that colours follow the scheme. Size checks read geometry
 * after an explicit layout. Colour checks render the widget and sample pixels chosen to miss the
 * text, or count pixels close to an expected colour. A scheme is applied before rendering, and a
 * translucent background keeps the alpha of tints and cut corners readable.
 */
#include "Components/Badge.h"
#include "Components/Card.h"
#include "Components/EmptyStateView.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SectionTitle.h"
#include "Components/SettingRow.h"
#include "Components/ShortcutChip.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::composed;
using velmo::test::renderWidget;

namespace {

// Holds both tags and an entity, so a label that reads its text as markup would show something
// else.
const QString markup = QStringLiteral("<b>Acme</b> &amp; <i>co</i>");

// Lays `widget` out at `width` and the height it asks for at that width.
void layOut(QWidget& widget, int width) {
    // Polishing comes first because a style can change fonts and so the height. The second
    // activate places the children at the new size at once instead of waiting for a posted event.
    // The widget must have a layout, which is used without a check.
    widget.ensurePolished();
    widget.layout()->activate();
    widget.resize(width, widget.layout()->totalHeightForWidth(width));
    widget.show();
    widget.layout()->activate();
}

TEST(TextLabelTest, EveryKitLabelShowsItsTextAsWritten) {
    SettingRow row(QStringLiteral("globe"), markup, markup);
    EmptyStateView empty(QStringLiteral("doc.text"), markup, markup);
    SectionTitle title(markup);
    TextLabel label(markup, 13);
    for (const QLabel* shown :
         std::initializer_list<const QLabel*>{row.titleLabel(), row.captionLabel(), empty.titleLabel(),
                                              empty.messageLabel(), &title, &label}) {
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(row.titleLabel()->text(), markup);
    // The title turns its text into capitals itself, the letters inside the tags included.
    EXPECT_EQ(title.text(), markup.toUpper());
}

TEST(SettingRowTest, ItsCaptionWrapsOntoAsManyLinesAsItNeedsAndIsNeverCut) {
    const QString caption = QStringLiteral("Drops microphone text that only repeats what the other side just "
                                           "said, so that speaker bleed does not "
                                           "end up twice in the transcript or trigger an answer of its own.");
    SettingRow row(QStringLiteral("waveform.badge.minus"), QStringLiteral("Remove repeated speech"), caption,
                   new QCheckBox);
    // The widths go from wide to narrow, so the caption needs more lines each time and the row
    // must grow strictly. Starting from zero lets the first width pass.
    int previousHeight = 0;
    for (const int width : {700, 420, 260}) {
        SCOPED_TRACE(width);
        layOut(row, width);
        const QLabel* label = row.captionLabel();
        ASSERT_TRUE(label->isVisible());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // bottom() is the last pixel row inside the label, so this leaves at least six rows free
        // below the caption.
        EXPECT_LE(label->geometry().bottom(), row.height() - 7);
        // The trailing control keeps at least 12 points to the texts.
        EXPECT_GE(row.trailing()->x() - label->geometry().right(), 12);
        EXPECT_GT(row.height(), previousHeight);
        previousHeight = row.height();
    }
    // Without a caption the title stands alone.
    SettingRow bare(QStringLiteral("bolt"), QStringLiteral("Auto Answer"), std::nullopt, new QCheckBox);
    // previousHeight still holds the height at 260, the tallest row. The caption label exists
    // without a caption too, but hidden, so it is not tested for null.
    layOut(bare, 400);
    EXPECT_TRUE(bare.captionLabel()->isHidden());
    EXPECT_LT(bare.height(), previousHeight);
}

TEST(CardTest, StretchesAndPadsItsContentOnTheControlBackground) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        SchemePalette::apply(&window, scheme);
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* card = new Card(14);
        auto* content = new TextLabel(QStringLiteral("Content"), 13);
        card->addWidget(content);
        column->addWidget(card);
        layOut(window, 300);
        EXPECT_EQ(card->width(), 300);
        EXPECT_EQ(content->geometry().topLeft(), QPoint(14, 14));

        const QImage image = renderWidget(window);
        const QColor fill = Theme::controlBackground().resolved(scheme);
        // Five pixels above the lower edge is inside the padding of 14, where no text is painted
        // over the fill.
        EXPECT_TRUE(colorsNear(image.pixelColor(150, card->height() - 5), fill, 1));
        QColor border = Theme::separator().resolved(scheme);
        // The border is see-through, so its pixel is compared with the border colour laid over the
        // fill, not with the border colour itself.
        border.setAlphaF(border.alphaF() * 0.6f * 0.75f);
        EXPECT_TRUE(colorsNear(image.pixelColor(0, card->height() / 2), composed(border, fill), 3));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(EmptyStateViewTest, ShowsItsButtonOnlyWithBothATitleAndAnAction) {
    int calls = 0;
    const std::function<void()> action = [&calls] { ++calls; };
    // All four combinations of title and action. A null action becomes an empty function, which
    // counts as none.
    const struct {
        std::optional<QString> title;
        std::function<void()> action;
        bool button;
    } cases[] = {{QStringLiteral("Create session"), action, true},
                 {QStringLiteral("Create session"), nullptr, false},
                 {std::nullopt, action, false},
                 {std::nullopt, nullptr, false}};
    for (const auto& c : cases) {
        EmptyStateView view(QStringLiteral("questionmark.folder"), QStringLiteral("No sessions"),
                            QStringLiteral("Nothing here yet."), c.title, c.action);
        ASSERT_EQ(view.actionButton() != nullptr, c.button);
        if (view.actionButton()) {
            EXPECT_EQ(view.actionButton()->text(), *c.title);
            view.actionButton()->click();
        }
    }
    // The counter runs across all the cases: only the first has a button, and it is clicked once.
    EXPECT_EQ(calls, 1);
}

TEST(EmptyStateViewTest, CentresAMessageNoWiderThanItsMaximumInAllTheSpace) {
    EmptyStateView view(
        QStringLiteral("doc.text"), QStringLiteral("No transcript"),
        QStringLiteral("The transcript of this session appears here while it runs. Nothing was said "
                       "yet, or the session keeps no transcript."));
    view.resize(800, 500);
    view.show();
    view.layout()->activate();
    const QLabel* message = view.messageLabel();
    // The contents rectangle is measured because the label itself may be wider than the text area
    // limited by the maximum.
    EXPECT_LE(message->contentsRect().width(), EmptyStateView::messageMaxWidth);
    EXPECT_NEAR(message->mapTo(&view, message->contentsRect().center()).x(), 400, 2);
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // Narrower than the maximum, the message takes what there is inside the margins.
    view.resize(300, 500);
    view.layout()->activate();
    // The two side margins take 60 together, which leaves 240 for the text.
    EXPECT_EQ(view.messageLabel()->contentsRect().width(), 300 - 60);
}

TEST(BadgeTest, IsTheTextInItsColourOnATintOfIt) {
    const struct {
        Color color;
        ColorScheme scheme;
    } cases[] = {{Theme::accent(), ColorScheme::light},
                 {Theme::accent(), ColorScheme::dark},
                 {Theme::danger(), ColorScheme::dark}};
    for (const auto& c : cases) {
        Badge badge(QStringLiteral("Practice"), c.color);
        badge.setAttribute(Qt::WA_TranslucentBackground);
        SchemePalette::apply(&badge, c.scheme);
        badge.resize(badge.sizeHint());
        const QFontMetricsF font(Metrics().font(Badge::fontPoints, QFont::DemiBold));
        EXPECT_NEAR(badge.width(), font.horizontalAdvance(QStringLiteral("Practice")) + 14, 1);
        const QImage image = renderWidget(badge);
        QColor tint = c.color.resolved(c.scheme);
        tint.setAlphaF(0.14f);
        // Row 1 lies above the letters, so only the tint is there. It is compared with its alpha,
        // which the translucent background preserves.
        EXPECT_TRUE(colorsNear(image.pixelColor(badge.width() / 2, 1), tint, 2));
        const QColor ink = c.color.resolved(c.scheme);
        // The letters have the same base colour as the tint, so the alpha tells them apart: 0.14
        // of 255 is only about 36, far below 200.
        EXPECT_GT(velmo::test::countOf(
                      image, [&](const QColor& p) { return p.alpha() > 200 && colorsNear(p, ink, 20); }),
                  10);
    }
}

TEST(ShortcutChipTest, PicksItsColoursForTheSurfaceBehindIt) {
    const struct {
        bool onAccent;
        ColorScheme scheme;
        // On the accent the plate is a fixed see-through colour, dark in the dark scheme and white
        // in the light one; elsewhere it is the theme's raised colour.
        QColor plate;
    } cases[] = {{true, ColorScheme::dark, QColor(0x06, 0x26, 0x1F, 36)},
                 {true, ColorScheme::light, QColor(255, 255, 255, 36)},
                 {false, ColorScheme::dark, Theme::raised(ColorScheme::dark)},
                 {false, ColorScheme::light, Theme::raised(ColorScheme::light)}};
    for (const auto& c : cases) {
        ShortcutChip chip(QStringLiteral("Ctrl+Alt+↵"), c.onAccent);
        chip.setAttribute(Qt::WA_TranslucentBackground);
        SchemePalette::apply(&chip, c.scheme);
        chip.resize(chip.sizeHint());
        const QFontMetricsF font(Metrics().font(ShortcutChip::fontPoints, QFont::Medium));
        // Two fixed paddings are pinned here: 4 on top of the font height rounded up, and 10 on
        // top of the text's width.
        EXPECT_EQ(chip.height(), std::ceil(font.height()) + 4);
        EXPECT_NEAR(chip.width(), font.horizontalAdvance(QStringLiteral("Ctrl+Alt+↵")) + 10, 1);
        const QImage image = renderWidget(chip);
        EXPECT_TRUE(colorsNear(image.pixelColor(chip.width() / 2, 0), c.plate, 2));
    }
}

TEST(SectionTitleTest, IsUpperCaseTrackedAndSecondary) {
    SectionTitle title(QStringLiteral("Answers & speech"));
    EXPECT_EQ(title.text(), QStringLiteral("ANSWERS & SPEECH"));
    // Fonts keep letter spacing in 64ths of a pixel.
    EXPECT_NEAR(title.font().letterSpacing(), SectionTitle::tracking, 1.0 / 64);
    EXPECT_EQ(title.font().pixelSize(), 11);
    // New metrics must scale the letter spacing along with the text, or the title would look
    // tighter at larger scales.
    title.setMetrics(Metrics(1.5));
    EXPECT_NEAR(title.font().letterSpacing(), SectionTitle::tracking * 1.5, 1.0 / 64);
    SchemePalette::apply(&title, ColorScheme::dark);
    EXPECT_EQ(title.palette().color(QPalette::WindowText), Theme::secondary().resolved(ColorScheme::dark));
}

TEST(ProminentButtonTest, IsFilledWithItsTintInWhite) {
    ProminentButton button(QStringLiteral("Start session"), Theme::accent(), ProminentButton::Size::large);
    button.setAttribute(Qt::WA_TranslucentBackground);
    SchemePalette::apply(&button, ColorScheme::light);
    button.resize(button.sizeHint());
    EXPECT_EQ(button.height(), 28);
    const QImage image = renderWidget(button);
    // Halfway down the height of 28 and four pixels in from the left, ahead of the label, so the
    // plain tint is sampled.
    EXPECT_TRUE(colorsNear(image.pixelColor(4, 14), Theme::accent().resolved(ColorScheme::light), 1));
    // Ten or fewer white pixels would mean that the label is missing or drawn in another colour.
    EXPECT_GT(velmo::test::countOf(image, [](const QColor& p) { return colorsNear(p, Qt::white, 10); }), 10);
}

} // namespace
