/*
 * Builds answer cards from hand-made messages and checks which parts a card shows for its kind and
 * status, what they say and how they are laid out. Most tests go through ShownCard, which puts a
 * card in a dark window and repeats the layout until the height settles; they then read the parts
 * through the card's accessors, where null means that the part is absent. Streaming is driven in
 * two ways: by setMessage with a changed copy of the message, and by appendContent with small
 * pieces inside a scroll area. Changing the message can remove parts, so the tests ask the card
 * for them again after each change.
 */
#include "Components/AnswerContent.h"
#include "Components/CodeBlockView.h"
#include "Components/CopyButton.h"
#include "Components/Divider.h"
#include "Components/GlassButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/LocaleDates.h"
#include "Components/MarkdownView.h"
#include "Components/ProgressSpinner.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Markdown/MarkdownParser.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AIMessage;
using velmo::core::AIMessageKind;
using velmo::core::AIMessageStatus;

namespace {

// The default content carries bold marks, which the card's Markdown view is expected to hand back
// unchanged as its source. The time at the end is fixed, so that the footer test can format the
// same number for the text it expects.
AIMessage message(AIMessageKind kind, AIMessageStatus status,
                  const QString& question = QStringLiteral("Why us?"),
                  const QString& content = QStringLiteral("Because **you** build things.")) {
    return AIMessage{QStringLiteral("m1"),
                     QStringLiteral("s1"),
                     kind,
                     question,
                     content,
                     status,
                     QStringLiteral("Scripted engine"),
                     std::nullopt,
                     1'750'000'000};
}

// A card laid out at `width` in a window of the dark scheme.
class ShownCard {
    // Declared before the card because members are initialised in this order: the card takes the
    // window as its parent, so the window must already exist.
    QWidget window_;

public:
    // An empty retry function means that the card cannot be retried and has no button for it. The
    // function is moved into the card, so whatever it captures by reference has to outlive this
    // object.
    ShownCard(const AIMessage& shown, double fontSize = 14, std::function<void()> retry = {}, int width = 600)
        : card(new AnswerContent(shown, fontSize, std::move(retry), &window_)), width_(width) {
        SchemePalette::apply(&window_, ColorScheme::dark);
        window_.setAutoFillBackground(true);
        layOut();
    }
    // Each round delivers the posted layout requests, asks for the height at the fixed width and
    // stops once the card already has that size. Resizing can make children post new requests, so
    // one pass may not be enough: normally one round sets the size and a later one confirms it.
    // After four rounds the loop ends without an error, even if the height still changes.
    void layOut() {
        window_.show();
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            card->layout()->activate();
            const int height = card->layout()->totalHeightForWidth(width_);
            if (card->size() == QSize(width_, height)) {
                return;
            }
            window_.resize(width_, height);
            card->setGeometry(0, 0, width_, height);
        }
    }
    // Hides the whole window rather than the card, so the card's children get their hide events
    // the way they would from a closing window.
    void hide() { window_.hide(); }
    // Lays the card out again first, so that a message set since the last call is included. Some
    // tests call this for the layout alone and drop the image.
    QImage image() {
        layOut();
        return velmo::test::renderWidget(window_);
    }

    // Owned by the window through its Qt parent, so it is not deleted here and must not be used
    // after this object is gone.
    AnswerContent* card;

private:
    int width_;
};

TEST(AnswerContentTest, KindLabelsAndYouCouldSayFollowTheKind) {
    // A null label stands for a card that must have no kind label at all, not an empty one.
    const struct {
        AIMessageKind kind;
        const char* label;
        bool couldSay;
    } cases[] = {
        {AIMessageKind::answer, "They asked", true}, {AIMessageKind::followUp, "They asked", true},
        {AIMessageKind::screen, "On screen", false}, {AIMessageKind::chat, "You asked", false},
        {AIMessageKind::summary, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(velmo::core::title(c.kind).toStdString());
        ShownCard shown(message(c.kind, AIMessageStatus::complete));
        AnswerContent& card = *shown.card;
        // ASSERT rather than EXPECT wherever the pointer is used next, since going on with null
        // would crash the whole test run.
        ASSERT_NE(card.questionView(), nullptr);
        EXPECT_EQ(card.questionView()->text(), QStringLiteral("Why us?"));
        if (c.label) {
            ASSERT_NE(card.kindLabelView(), nullptr);
            EXPECT_EQ(card.kindLabelView()->text(), QString::fromUtf8(c.label));
        } else {
            EXPECT_EQ(card.kindLabelView(), nullptr);
        }
        EXPECT_EQ(card.couldSayView() != nullptr, c.couldSay);
        if (c.couldSay) {
            EXPECT_EQ(card.couldSayView()->text(), QStringLiteral("You could say"));
        }
        ASSERT_NE(card.markdownView(), nullptr);
        EXPECT_EQ(card.markdownView()->markdown(), QStringLiteral("Because **you** build things."));
        // The one divider belongs to the question, which each of these cases has; the summary
        // without a question below has none.
        EXPECT_EQ(card.findChildren<Divider*>().size(), 1);
    }
    // Without a question there is no question block and no divider under it.
    ShownCard summary(message(AIMessageKind::summary, AIMessageStatus::complete, QString()));
    EXPECT_EQ(summary.card->questionView(), nullptr);
    EXPECT_EQ(summary.card->findChildren<Divider*>().size(), 0);
    // A failed answer says nothing of what could be said.
    ShownCard failed(message(AIMessageKind::answer, AIMessageStatus::failed));
    EXPECT_EQ(failed.card->couldSayView(), nullptr);
}

// Six copies of the 72-character sentence make 432 characters, meant to overflow four lines at
// both font sizes. The lines are asked for at the label's real width, so the card must be laid out
// before they are read.
TEST(AnswerContentTest, TheQuestionIsCutToFourLinesAndNeverCutVertically) {
    const QString sentence =
        QStringLiteral("Tell me about a time you disagreed with your manager and what happened. ");
    // The two sizes fall on either side of the lower limit: 12 gives 10.5, which is raised to
    // 11.5, while 19 gives 17.5 and is kept.
    for (const double fontSize : {12.0, 19.0}) {
        SCOPED_TRACE(fontSize);
        EXPECT_EQ(AnswerContent::questionPoints(fontSize), std::max(fontSize - 1.5, 11.5));
        ShownCard shown(message(AIMessageKind::answer, AIMessageStatus::complete, sentence.repeated(6)),
                        fontSize);
        shown.image();
        LineLimitedLabel* question = shown.card->questionView();
        ASSERT_NE(question, nullptr);
        // Pixel sizes are whole numbers, and lround takes halves away from zero: 11.5 becomes 12
        // and 17.5 becomes 18.
        EXPECT_EQ(question->labelFont().pixelSize(), std::lround(AnswerContent::questionPoints(fontSize)));
        const QStringList lines = question->lines(question->width());
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines.last().endsWith(u'\u2026'));
        const QFontMetricsF font(question->labelFont());
        for (const QString& line : lines) {
            EXPECT_LE(font.horizontalAdvance(line), question->width());
        }
        // Four full line spacings, rounded up to whole pixels. A smaller height would cut off the
        // bottom of the last line.
        EXPECT_EQ(question->height(), std::ceil(4 * font.lineSpacing()));
    }
    // A short question keeps all of its one line.
    ShownCard brief(message(AIMessageKind::answer, AIMessageStatus::complete, QStringLiteral("Why us?")));
    brief.image();
    EXPECT_EQ(brief.card->questionView()->lines(brief.card->questionView()->width()),
              QStringList{QStringLiteral("Why us?")});
}

// Takes one card through streaming without text, streaming with text, complete and then cancelled,
// so it also checks that parts from an earlier state go away and not only that new ones appear.
TEST(AnswerContentTest, AStreamingAnswerThinksUntilTextArrivesAndHasAFooterOnlyWhenComplete) {
    AIMessage shownMessage =
        message(AIMessageKind::answer, AIMessageStatus::streaming, QStringLiteral("Why us?"), QString());
    ShownCard shown(shownMessage);
    AnswerContent& card = *shown.card;
    ASSERT_NE(card.thinkingSpinner(), nullptr);
    EXPECT_NE(card.couldSayView(), nullptr);
    EXPECT_EQ(card.markdownView(), nullptr);
    EXPECT_EQ(card.footerView(), nullptr);
    shown.image();
    // The spinner is painted by a timer that runs only while it is shown.
    EXPECT_TRUE(card.thinkingSpinner()->isAnimating());
    // Only the window is hidden here; the spinner has to notice through its own visibility and
    // stop its timer.
    shown.hide();
    EXPECT_FALSE(card.thinkingSpinner()->isAnimating());

    shownMessage.content = QStringLiteral("First words");
    card.setMessage(shownMessage);
    EXPECT_EQ(card.thinkingSpinner(), nullptr);
    ASSERT_NE(card.markdownView(), nullptr);
    // A QPointer turns null when its object is deleted, so a view that was thrown away and built
    // anew is noticed even if the new one lands at the same address.
    const QPointer<MarkdownView> markdown = card.markdownView();
    shownMessage.content += QStringLiteral(" and more");
    card.setMessage(shownMessage);
    // More text only goes into the same view.
    ASSERT_FALSE(markdown.isNull());
    EXPECT_EQ(card.markdownView(), markdown);
    EXPECT_EQ(markdown->markdown(), QStringLiteral("First words and more"));
    EXPECT_EQ(card.footerView(), nullptr);
    EXPECT_EQ(card.copyButton(), nullptr);

    shownMessage.status = AIMessageStatus::complete;
    card.setMessage(shownMessage);
    ASSERT_NE(card.footerView(), nullptr);
    EXPECT_NE(card.copyButton(), nullptr);

    // Going from complete to cancelled must take the footer and copy button away again, while the
    // text that arrived stays.
    shownMessage.status = AIMessageStatus::cancelled;
    card.setMessage(shownMessage);
    ASSERT_NE(card.markdownView(), nullptr);
    EXPECT_EQ(card.markdownView()->markdown(), QStringLiteral("First words and more"));
    EXPECT_EQ(card.footerView(), nullptr);
    EXPECT_EQ(card.copyButton(), nullptr);
}

TEST(AnswerContentTest, AFailedAnswerShowsItsTextItsErrorAndTryAgainWhereItCanBeRetried) {
    int retries = 0;
    AIMessage failed = message(AIMessageKind::answer, AIMessageStatus::failed, QStringLiteral("Why us?"),
                               QStringLiteral("Partial text before the failure"));
    // The counter is declared before the card, so the reference the function captures stays valid
    // for as long as the button can call it.
    ShownCard withRetry(failed, 14, [&retries] { ++retries; });
    AnswerContent& card = *withRetry.card;
    ASSERT_NE(card.errorView(), nullptr);
    // The message has no error text of its own yet, so the card falls back to its general
    // sentence.
    EXPECT_EQ(card.errorView()->text(), QStringLiteral("The answer could not be generated."));
    // What arrived before the failure stays readable.
    ASSERT_NE(card.markdownView(), nullptr);
    EXPECT_EQ(card.markdownView()->markdown(), QStringLiteral("Partial text before the failure"));
    EXPECT_EQ(card.footerView(), nullptr);
    ASSERT_NE(card.retryButton(), nullptr);
    EXPECT_EQ(card.retryButton()->text(), QStringLiteral("Try again"));
    EXPECT_EQ(card.retryButton()->buttonStyle().kind(), GlassButtonStyle::Kind::filled);
    card.retryButton()->click();
    EXPECT_EQ(retries, 1);

    // The angle brackets would be taken for a tag if the label read its text as markup; they must
    // come out as written.
    failed.errorText = QStringLiteral("Could not reach the model server: <timed out>");
    // Built without a retry function, so the same failed message shows its error but offers no
    // button.
    ShownCard review(failed);
    ASSERT_NE(review.card->errorView(), nullptr);
    EXPECT_EQ(review.card->errorView()->text(),
              QStringLiteral("Could not reach the model server: <timed out>"));
    EXPECT_EQ(review.card->errorView()->textFormat(), Qt::PlainText);
    EXPECT_EQ(review.card->retryButton(), nullptr);

    // With nothing received there is no empty Markdown view either, only the error.
    failed.content.clear();
    ShownCard empty(failed);
    EXPECT_EQ(empty.card->markdownView(), nullptr);
    EXPECT_NE(empty.card->errorView(), nullptr);
}

// The footer has its own names for the kinds: a follow-up is "Another angle" here, though its
// label above the question says "They asked".
TEST(AnswerContentTest, TheFooterNamesKindTimeAndEngineAndCopiesThePlainAnswer) {
    const QString content =
        QStringLiteral("I wanted to **grow**.\n\n- More [scope](https://example.com)\n- `Code`");
    for (const auto& [kind, title] :
         {std::pair{AIMessageKind::answer, "Answer"}, std::pair{AIMessageKind::followUp, "Another angle"},
          std::pair{AIMessageKind::chat, "Ask"}}) {
        SCOPED_TRACE(title);
        AIMessage done = message(kind, AIMessageStatus::complete, QStringLiteral("Why us?"), content);
        ShownCard shown(done);
        ASSERT_NE(shown.card->footerView(), nullptr);
        // Hours and minutes, as everywhere else.
        const QString time = LocaleDates::shortTime(1'750'000'000);
        // The time comes from the same helper and number as the message, so the expected text
        // holds in whatever locale and time zone the test runs.
        EXPECT_EQ(shown.card->footerView()->text(), QString::fromUtf8(title) + QStringLiteral(" \u00B7 ") +
                                                        time + QStringLiteral(" \u00B7 Scripted engine"));
    }
    ShownCard shown(
        message(AIMessageKind::answer, AIMessageStatus::complete, QStringLiteral("Why us?"), content));
    CopyButton* copy = shown.card->copyButton();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip().contains(QStringLiteral("Copy this answer")), true);
    // Emptied first, so that text left on the clipboard by something else cannot make the checks
    // below pass.
    QApplication::clipboard()->clear();
    copy->click();
    // The first check ties the button to the parser's plain text; the second spells the result
    // out, so a change in the parser shows up as well. Link addresses and marks are dropped, and
    // list dashes become bullets.
    EXPECT_EQ(QApplication::clipboard()->text(), velmo::core::MarkdownParser::plainText(content));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("I wanted to grow.\n\n\u2022 More scope\n\u2022 Code"));
    EXPECT_TRUE(copy->showsCopied());
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copied"));
}

// As the overlay shows it: in a scroll area whose content grows, each piece followed by one turn
// of the posted events, as the event loop runs them between pieces. New heights reach the scroll
// area one level per turn; meanwhile no block may be squeezed below its height or moved, or the
// whole answer is painted again for a piece and code blocks stay cut short.
TEST(AnswerContentTest, StreamedPiecesNeitherMoveNorSqueezeTheBlocksBeforeThem) {
    QWidget window;
    SchemePalette::apply(&window, ColorScheme::dark);
    window.resize(640, 400);
    auto* scroller = new QScrollArea(&window);
    scroller->setGeometry(0, 0, 640, 400);
    // The scroll area sizes its content to the viewport's width and lets it grow in height, which
    // is how a new card height has to travel upwards.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget below hands it to the scroll area, which then deletes it.
    auto* content = new QWidget;
    auto* padded = new QVBoxLayout(content);
    AIMessage shown = message(AIMessageKind::answer, AIMessageStatus::streaming, QStringLiteral("Why?"),
                              QStringLiteral("## Plan\n\n"));
    auto* card = new AnswerContent(shown, 14, {}, content);
    padded->addWidget(card);
    // The stretch takes the spare height while the answer is short, so the card is not pulled
    // taller than it asks to be.
    padded->addStretch(1);
    scroller->setWidget(content);
    window.show();
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
    }

    const QString text = QStringLiteral(
        "Start with the **slowest queries** and check whether they use an index; a missing key is a "
        "common mistake.\n\n```sql\nCREATE INDEX orders_by_customer ON orders (customer_id);\n"
        "SELECT * FROM orders WHERE customer_id = 1;\n```\n\n1. Measure first\n2. Then add the index\n"
        "   - and watch the locks\n\nA last paragraph that goes on and on, long enough to wrap over "
        "several lines of the card while it streams in piece by piece.");
    std::vector<QRect> settled;
    // Three characters at a time, so pieces end wherever they fall, as in "Sta" and "rt ". The
    // last piece may be shorter, because mid stops at the end of the text.
    for (qsizetype at = 0; at < text.size(); at += 3) {
        card->appendContent(text.mid(at, 3));
        // One turn only, on purpose: more turns would let the layout settle and hide a block that
        // was squeezed or moved in between.
        QCoreApplication::sendPostedEvents();
        MarkdownView* markdown = card->markdownView();
        ASSERT_NE(markdown, nullptr);
        const auto count = qsizetype(markdown->blocks().size());
        // Blocks before the last two are closed: they keep the place they were given.
        for (qsizetype index = 0; index + 2 < count && std::size_t(index) < settled.size(); ++index) {
            // Compared with the places noted after the piece before. With four blocks, only
            // indexes 0 and 1 are checked; on the first piece nothing has been noted, so nothing
            // is compared.
            EXPECT_EQ(markdown->blockView(index)->geometry(), settled[std::size_t(index)])
                << "block " << index << " after " << at;
        }
        // Noted anew after each piece, including the last two blocks, whose places count once
        // later blocks have closed them.
        settled.clear();
        for (qsizetype index = 0; index < count; ++index) {
            QWidget* view = markdown->blockView(index);
            settled.push_back(view->geometry());
            if (auto* code = qobject_cast<CodeBlockView*>(view); code && code->isVisible()) {
                EXPECT_GE(code->height(), code->sizeHint().height()) << "code block after " << at;
            }
        }
    }
}

} // namespace
