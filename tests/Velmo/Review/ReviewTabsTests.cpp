/*
 * Exercises the notes, transcript, answers and details tabs inside a real review page, mostly
 * through what a user sees and does: clicks, mouse drags, Ctrl+C and drawn pixels. Ended sessions
 * get their content from rows stored beforehand, live ones from speech and a scripted engine. Work
 * put off by the session or the engine runs when the test advances the fixture's scheduler, and
 * work queued by the widgets when it processes events, so both steps have to come before the
 * checks that depend on them. A page may replace its tab when its content changes, so a tab
 * pointer is fetched again after such a change, while the live tests require the same pointer to
 * stay.
 */
#include "Components/AnswerContent.h"
#include "Components/EmptyStateView.h"
#include "Components/LineLimitedLabel.h"
#include "Components/MarkdownView.h"
#include "Components/ProgressSpinner.h"
#include "Components/ProminentButton.h"
#include "Components/SectionTitle.h"
#include "Components/TextLabel.h"
#include "ReviewFixture.h"
#include "Screens/Review/AnswersTab.h"
#include "Screens/Review/DetailsTab.h"
#include "Screens/Review/NotesTab.h"
#include "Screens/Review/TranscriptRowDelegate.h"
#include "Screens/Review/TranscriptTab.h"
#include "Screens/Review/TranscriptTurnsModel.h"
#include "Support/WidgetImage.h"

#include <AI/AnswerEngineError.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/qtestspontaneevent.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using core::AIMessageKind;
using core::SessionStatus;
using core::Speaker;

namespace {

// Adds to the fixture what the tests need to reach a page's tab, to use mouse and keyboard on it,
// and to read back what it shows.
class ReviewTabsTest : public test::ReviewFixture {
protected:
    // The content of the page as the expected tab type. Another type records a failure and gives
    // null, and the callers use the result without a further check.
    template <typename Tab> static Tab* tabOf(const SessionReviewView& review) {
        auto* tab = qobject_cast<Tab*>(review.tabContent());
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // A drag with the left button from `from` to `to` in the widget's coordinates; the press
    // comes as from the window system, so it gives focus as a real one does.
    static void drag(QWidget* widget, QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Qt gives focus on a click only for spontaneous presses. Without the mark the widget
        // would not become the focus widget, and `copyIn` would send its keys elsewhere or to
        // nothing.
        QSpontaneKeyEvent::setSpontaneous(&press);
        // Sent events lose their spontaneous mark.
        qApp->notify(widget, &press);
        // A move is caused by no button, so the held left button appears only among the pressed
        // buttons; this is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        // At the release the left button is the cause and no longer among the pressed ones.
        QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // Ctrl+C to the widget that has the focus in `window`, as the keyboard would send it; what
    // lands on the clipboard.
    static QString copyIn(QWidget* window) {
        // Emptied first, so that a copy that does nothing yields an empty text rather than the
        // result of an earlier one.
        QApplication::clipboard()->clear();
        // The window's own record of its focus widget, which does not need the window to be the
        // active one.
        QWidget* target = window->focusWidget();
        if (!target)
            return {};
        // Qt offers a key to the focus widget as a shortcut override before it delivers the press,
        // so both are sent in that order.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier, u"c"_s);
        QApplication::sendEvent(target, &override);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, u"c"_s);
        QApplication::sendEvent(target, &down);
        return QApplication::clipboard()->text();
    }

    // Counts the pixels of a fresh rendering that are close to the palette's active highlight
    // colour. The tests use it to tell whether a selection is drawn, not how large it is exactly.
    static int highlightedPixels(QWidget& widget) {
        const QColor highlight = widget.palette().color(QPalette::Active, QPalette::Highlight);
        return test::countOf(test::renderWidget(widget),
                             [&](const QColor& color) { return test::colorsNear(color, highlight, 6); });
    }

    // The message texts of the answer cards in the order the tab holds them, for comparing content
    // and order at once.
    static QStringList answerContents(const AnswersTab& tab) {
        QStringList contents;
        for (const auto* answer : tab.answers())
            contents.append(answer->message().content);
        return contents;
    }
};

// Goes through three states of the notes tab: nothing to write from, ready to be written, and
// being written.
TEST_F(ReviewTabsTest, NotesOfferToBeWrittenOnlyFromAStoredTranscript) {
    auto bare = storedSession(u"bare"_s, SessionStatus::ended);
    const auto noTranscript = makeReview(bare, ReviewTab::notes);
    const auto* empty = tabOf<NotesTab>(*noTranscript)->emptyState();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), u"No notes yet"_s);
    EXPECT_EQ(empty->messageLabel()->text(),
              u"Notes are written from the transcript. This session has no saved transcript."_s);
    // Without a stored transcript there is nothing to summarise, so the empty state has no button
    // at all, not a disabled one.
    EXPECT_EQ(empty->actionButton(), nullptr);

    const auto spoken = storedSession(u"spoken"_s, SessionStatus::ended);
    storeSegment(spoken.id, Speaker::them, u"What is the plan?"_s, 1);
    // A summary that did not complete is never shown.
    storeMessage(spoken.id, u"broken"_s, AIMessageKind::summary, u"half"_s, core::AIMessageStatus::failed);
    // The failed summary counts as no notes, so the page still offers to write them.
    const auto review = makeReview(spoken, ReviewTab::notes);
    auto* tab = tabOf<NotesTab>(*review);
    ASSERT_NE(tab->emptyState(), nullptr);
    EXPECT_EQ(tab->emptyState()->messageLabel()->text(),
              u"Generate a summary of key points, questions and follow-ups from the transcript."_s);
    ASSERT_NE(tab->emptyState()->actionButton(), nullptr);
    EXPECT_EQ(tab->emptyState()->actionButton()->text(), u"Write AI notes"_s);

    // Writing the first notes shows only the progress row.
    tab->emptyState()->actionButton()->click();
    // The click only starts the work; the scheduler is not run here, so the session stays among
    // those being summarised for the checks below.
    ASSERT_TRUE(model->summarising().contains(spoken.id));
    // Fetched again because the start of the writing changes what the tab is made of.
    tab = tabOf<NotesTab>(*review);
    ASSERT_NE(tab->writingLabel(), nullptr);
    EXPECT_EQ(tab->writingLabel()->text(), u"Writing notes…"_s);
    EXPECT_NE(tab->spinner(), nullptr);
    EXPECT_EQ(tab->emptyState(), nullptr);
    EXPECT_EQ(tab->notesView(), nullptr);
}

// Follows existing notes through display, copying and a second writing, during which the old text
// has to stay readable.
TEST_F(ReviewTabsTest, NotesAreShownCopiedAsPlainTextAndKeptWhileWrittenAgain) {
    const auto ended = storedSession(u"n"_s, SessionStatus::ended);
    storeSegment(ended.id, Speaker::them, u"What is the plan?"_s, 1);
    storeMessage(ended.id, u"old"_s, AIMessageKind::summary, u"# Old\n\n- first"_s,
                 core::AIMessageStatus::complete, time.now() - 20);
    // Ten seconds newer than the other summary, so this one is shown although both are complete.
    storeMessage(ended.id, u"new"_s, AIMessageKind::summary,
                 u"# Key points\n\n- **Budget** agreed\n- Next call"_s, core::AIMessageStatus::complete,
                 time.now() - 10);
    const auto review = makeReview(ended, ReviewTab::notes);
    auto* tab = tabOf<NotesTab>(*review);
    ASSERT_NE(tab->notesView(), nullptr);
    EXPECT_EQ(tab->notesView()->markdown(), u"# Key points\n\n- **Budget** agreed\n- Next call"_s);
    // The name is the one `storeMessage` stores with each message.
    EXPECT_EQ(tab->writtenByLabel()->text(), u"Written by engine"_s);
    EXPECT_TRUE(tab->regenerateButton()->isEnabled());
    EXPECT_EQ(tab->spinner(), nullptr);

    // Copied text goes through the fixture's own clipboard, which collects it in a list. The
    // Markdown marks are gone there: "**Budget** agreed" arrives as "Budget agreed".
    tab->copyButton()->click();
    ASSERT_EQ(clipboard->texts.size(), 1);
    EXPECT_FALSE(clipboard->texts[0].contains(u'*'));
    EXPECT_FALSE(clipboard->texts[0].contains(u'#'));
    EXPECT_TRUE(clipboard->texts[0].contains(u"Budget agreed"_s)) << clipboard->texts[0].toStdString();
    EXPECT_EQ(model->banner()->text, u"Notes copied"_s);
    EXPECT_FALSE(model->banner()->isError);

    // While the notes are written again, regenerating is blocked so that a second run cannot be
    // started from here, but the old notes can still be copied.
    tab->regenerateButton()->click();
    tab = tabOf<NotesTab>(*review);
    ASSERT_NE(tab->notesView(), nullptr);
    EXPECT_FALSE(tab->regenerateButton()->isEnabled());
    EXPECT_TRUE(tab->copyButton()->isEnabled());
    EXPECT_NE(tab->spinner(), nullptr);

    // The new notes replace the old ones once written.
    time.runPending();
    // The summary is written by the engine made last by the fixture's `engines`, not by the
    // `engine` that answers in live sessions. It first has to report that it is ready; the reply
    // is given after that, and the scheduler runs after each step.
    auto& writer = *engines->engines.back();
    writer.checks[0].complete(core::EngineAvailability::ready());
    time.runPending();
    writer.scripted.reply({u"Fresh notes"_s});
    time.runPending();
    tab = tabOf<NotesTab>(*review);
    ASSERT_NE(tab->notesView(), nullptr);
    EXPECT_EQ(tab->notesView()->markdown(), u"Fresh notes"_s);
    EXPECT_TRUE(tab->regenerateButton()->isEnabled());
}

// The two ended sessions differ in whether the transcript was to be saved, and the message names
// the matching reason. A live session without speech says that it is listening.
TEST_F(ReviewTabsTest, TheTranscriptSaysWhyItIsEmpty) {
    auto unsaved = storedSession(u"u"_s, SessionStatus::ended);
    unsaved.saveTranscript = false;
    ASSERT_TRUE(database->saveSession(unsaved));
    auto saved = storedSession(u"s"_s, SessionStatus::ended);
    saved.saveTranscript = true;
    ASSERT_TRUE(database->saveSession(saved));
    const auto quiet = storedSession(u"q"_s);

    // Copies of the sessions as they were saved, each with the reason its page must give.
    const std::vector<std::pair<core::Session, QString>> cases = {
        {unsaved, u"Saving the transcript was turned off for this session."_s},
        {saved, u"No speech was captured in this session."_s},
    };
    for (const auto& [session, message] : cases) {
        const auto review = makeReview(session);
        const auto* tab = tabOf<TranscriptTab>(*review);
        EXPECT_FALSE(tab->showsList());
        EXPECT_EQ(tab->emptyState()->titleLabel()->text(), u"No transcript"_s);
        EXPECT_EQ(tab->emptyState()->messageLabel()->text(), message);
    }

    auto& live = startLive(quiet);
    const auto review = makeReview(quiet);
    auto* tab = tabOf<TranscriptTab>(*review);
    EXPECT_FALSE(tab->showsList());
    EXPECT_EQ(tab->emptyState()->titleLabel()->text(), u"Listening…"_s);
    EXPECT_EQ(tab->emptyState()->messageLabel()->text(), u"Speech appears here as it is recognised."_s);
    // Speech that is not final yet is enough to swap the empty state for the list, and the tab
    // itself stays the same object.
    say(live, u"Hello"_s, false, 1);
    EXPECT_TRUE(tab->showsList());
}

// The segments at 1 and 3 seconds have the same speaker and are joined with a space. Those at 5
// and 20 also share a speaker but lie 15 seconds apart, so they stay two turns; that makes three
// in all.
TEST_F(ReviewTabsTest, AfterTheSessionSegmentsOfOneSpeakerCloseTogetherAreOneTurn) {
    const auto ended = storedSession(u"e"_s, SessionStatus::ended);
    storeSegment(ended.id, Speaker::them, u"Tell me"_s, 1);
    storeSegment(ended.id, Speaker::them, u"about yourself."_s, 3);
    storeSegment(ended.id, Speaker::me, u"Sure."_s, 5);
    storeSegment(ended.id, Speaker::me, u"Later on."_s, 20);
    const auto review = makeReview(ended);
    const auto& turns = tabOf<TranscriptTab>(*review)->turnsModel()->turns();
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].text, u"Tell me about yourself."_s);
    EXPECT_EQ(turns[1].speaker, Speaker::me);
    EXPECT_FALSE(turns[2].isVolatile);
}

// The page is opened after the first speech, so it must show what was said before and then follow
// changes row by row.
TEST_F(ReviewTabsTest, WhileLiveTheTranscriptFollowsTurnByTurnWithVolatileOnesFaded) {
    const auto stored = storedSession(u"l"_s);
    auto& live = startLive(stored);
    say(live, u"First question here."_s, true, 2);
    const auto review = makeReview(stored);
    auto* tab = tabOf<TranscriptTab>(*review);
    auto* list = tab->listView();
    ASSERT_EQ(list->model()->rowCount(), 1);

    // Counts full resets of the list model. A reset would throw away the reader's scroll position,
    // so new speech must arrive as inserted or changed rows.
    int resets = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Another speaker, so this becomes a second turn, volatile because the speech is not final.
    say(live, u"And one more thing"_s, false, 4, Speaker::me);
    EXPECT_EQ(tabOf<TranscriptTab>(*review), tab) << "the tab is not rebuilt";
    ASSERT_EQ(list->model()->rowCount(), 2);
    const auto& turns = tab->turnsModel()->turns();
    EXPECT_FALSE(turns[0].isVolatile);
    EXPECT_TRUE(turns[1].isVolatile);
    EXPECT_EQ(TranscriptRowDelegate::textOpacity(turns[0].isVolatile), 1.0);
    EXPECT_EQ(TranscriptRowDelegate::textOpacity(turns[1].isVolatile), 0.6);

    // The volatile line is drawn fainter than the committed one: its darkest ink is lighter.
    settle();
    const QImage image = test::renderWidget(*list->viewport());
    // The grey value of the darkest pixel in a row, 0 for black and 255 for white. The scan starts
    // at the text column, so the speaker's name does not count.
    const auto darkest = [&](const QRect& row) {
        int least = 255;
        const int textLeft = int(TranscriptRowDelegate::inset + TranscriptRowDelegate::speakerWidth +
                                 TranscriptRowDelegate::columnSpacing);
        for (int y = row.top(); y <= row.bottom() && y < image.height(); ++y)
            for (int x = textLeft; x < image.width(); ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    // Black ink on white at opacity 0.6 comes out at about 102, which is 0.4 of 255, so the margin
    // of 40 leaves room for smoothing of the letters.
    const int committed = darkest(list->visualRect(list->model()->index(0, 0)));
    const int faded = darkest(list->visualRect(list->model()->index(1, 0)));
    EXPECT_LT(committed, 80);
    EXPECT_GT(faded, committed + 40);

    // The final text takes the place of the volatile one from the same speaker, so the row count
    // stays at two.
    say(live, u"And one more thing, finished."_s, true, 5, Speaker::me);
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_FALSE(tab->turnsModel()->turns()[1].isVolatile);
    // A store elsewhere moves the data revision; the live list stays where the reader is.
    model->reload();
    EXPECT_EQ(tabOf<TranscriptTab>(*review), tab);
    EXPECT_EQ(resets, 0);
}

// The list draws its rows through a delegate, so the selection is checked by what is copied and by
// the pixels drawn.
TEST_F(ReviewTabsTest, TranscriptTextIsSelectedWithTheMouseAndCopied) {
    const auto ended = storedSession(u"sel"_s, SessionStatus::ended);
    storeSegment(ended.id, Speaker::them, u"Tell me about yourself."_s, 1);
    storeSegment(ended.id, Speaker::me, u"I build audio tools."_s, 10);
    const auto review = makeReview(ended);
    auto* tab = tabOf<TranscriptTab>(*review);
    auto* list = tab->listView();
    settle();
    auto* viewport = list->viewport();
    // The baseline: with nothing selected no pixel has the highlight colour, so the later count
    // comes from the selection.
    EXPECT_EQ(highlightedPixels(*viewport), 0);

    // Where the text begins within a row, from the delegate's own measures, so the drag does not
    // start on the speaker's name.
    const int textLeft = int(TranscriptRowDelegate::inset + TranscriptRowDelegate::speakerWidth +
                             TranscriptRowDelegate::columnSpacing);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // A few pixels below the top inset, which lies inside the first line of text.
    const int firstLine = first.top() + int(TranscriptRowDelegate::topInset) + 6;
    // From the start of the first turn's text to beyond the end of the second one's line.
    drag(viewport, {textLeft, firstLine}, {viewport->width() - 4, second.top() + 6});
    // The turns are separated by a line break and the speakers' names are not part of the copy.
    EXPECT_EQ(copyIn(review.get()), u"Tell me about yourself.\nI build audio tools."_s);
    EXPECT_GT(highlightedPixels(*viewport), 200) << "the selection is drawn";

    // A passage inside one turn.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(textLeft + 2, firstLine),
                      viewport->mapToGlobal(QPointF(textLeft + 2, firstLine)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A double click near the start of the text selects the word under it and replaces the
    // selection made by the drag.
    QApplication::sendEvent(viewport, &twice);
    EXPECT_EQ(copyIn(review.get()), u"Tell"_s);
}

// Twenty lines are more than the field shows, so the test can also select across the cut.
TEST_F(ReviewTabsTest, DetailValuesAndLongFieldsAreSelectedWithTheMouseAndCopied) {
    auto ended = storedSession(u"dsel"_s, SessionStatus::ended);
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines.append(u"Line %1"_s.arg(i));
    ended.background = lines.join(u'\n');
    ASSERT_TRUE(database->saveSession(ended));
    const auto review = makeReview(ended, ReviewTab::details);
    const auto* tab = tabOf<DetailsTab>(*review);
    settle();

    auto* value = tab->rowValues()[0];
    // Dragged at half height from edge to edge, so the whole value is selected.
    drag(value, {1, value->height() / 2}, {value->width() - 1, value->height() / 2});
    EXPECT_EQ(copyIn(review.get()), value->text());

    auto* background = tab->fieldTexts()[0];
    EXPECT_EQ(highlightedPixels(*background), 0);
    // The field is cut at 14 lines, so a fourteenth of its height is one line; the drags below aim
    // at the middle of a line with it.
    const int lineHeight = background->height() / 14;
    // From the start of the first line into the second.
    drag(background, {0, lineHeight / 2}, {background->width() - 1, lineHeight + lineHeight / 2});
    EXPECT_EQ(copyIn(review.get()), u"Line 1\nLine 2"_s);
    EXPECT_GT(highlightedPixels(*background), 100);
    // A selection that runs over the ellipsis holds what it hides.
    drag(background, {0, lineHeight * 13 + lineHeight / 2},
         {background->width() - 1, background->height() - 1});
    EXPECT_EQ(copyIn(review.get()), QStringList(lines.mid(13)).join(u'\n'));
}

// First an ended session with nothing but notes, then with answers that ended in different ways,
// then a live session whose answer is followed from request to failure.
TEST_F(ReviewTabsTest, AnswersLeaveOutNotesAndWhileLiveShowEveryStateOfAnAnswer) {
    const auto ended = storedSession(u"a"_s, SessionStatus::ended);
    storeMessage(ended.id, u"notes"_s, AIMessageKind::summary, u"the notes"_s);
    {
        const auto review = makeReview(ended, ReviewTab::answers);
        const auto* tab = tabOf<AnswersTab>(*review);
        EXPECT_TRUE(tab->answers().isEmpty());
        // `isVisibleTo` tells whether the widget itself is hidden within the page, whatever the
        // state of the window.
        EXPECT_TRUE(tab->emptyState()->isVisibleTo(review.get()));
        EXPECT_EQ(tab->emptyState()->titleLabel()->text(), u"No answers"_s);
        EXPECT_EQ(tab->emptyState()->messageLabel()->text(),
                  u"Answers generated during the session are kept here."_s);
    }
    storeMessage(ended.id, u"a1"_s, AIMessageKind::answer, u"Say yes."_s);
    storeMessage(ended.id, u"a2"_s, AIMessageKind::answer, u"It failed"_s, core::AIMessageStatus::failed);
    // A failed answer without text has nothing to show and gets no card, unlike the one above.
    storeMessage(ended.id, u"a3"_s, AIMessageKind::answer, QString(), core::AIMessageStatus::failed);
    // The rows were written directly to the database, so the model has to reload before a page is
    // built on them.
    model->reload();
    {
        const auto review = makeReview(ended, ReviewTab::answers);
        const auto* tab = tabOf<AnswersTab>(*review);
        // An answer cut short shows the text it had, with its error and nothing to retry.
        EXPECT_EQ(answerContents(*tab), (QStringList{u"Say yes."_s, u"It failed"_s}));
        // Unlike in the notes tab, the empty state is still there when there is content, but
        // hidden.
        EXPECT_FALSE(tab->emptyState()->isVisibleTo(review.get()));
        EXPECT_EQ(tab->answers()[0]->retryButton(), nullptr);
        ASSERT_NE(tab->answers()[1]->errorView(), nullptr);
        ASSERT_NE(tab->answers()[1]->markdownView(), nullptr);
        EXPECT_EQ(tab->answers()[1]->retryButton(), nullptr);
    }

    const auto stored = storedSession(u"live"_s);
    auto& live = startLive(stored);
    say(live, u"What is your biggest strength?"_s, true, 2);
    const auto review = makeReview(stored, ReviewTab::answers);
    auto* tab = tabOf<AnswersTab>(*review);
    // Speech alone makes no card; an answer has to be requested first.
    EXPECT_TRUE(tab->answers().isEmpty());

    live.requestAnswer();
    time.runPending();
    // The card is there as soon as the request runs, before the engine has sent text.
    ASSERT_EQ(tab->answers().size(), 1);
    engine->latestFeed().send(u"Curiosity"_s);
    time.runPending();
    EXPECT_EQ(answerContents(*tab), QStringList{u"Curiosity"_s});
    // The failure comes after some text has arrived. The same card then changes its status, and no
    // second one is added.
    engine->latestFeed().fail(core::AnswerEngineError::network(u"offline"_s));
    time.runPending();
    ASSERT_EQ(tab->answers().size(), 1);
    EXPECT_EQ(tab->answers()[0]->message().status, core::AIMessageStatus::failed);
    EXPECT_EQ(tabOf<AnswersTab>(*review), tab) << "the tab is not rebuilt";
}

// A long list is filled in over several turns of the event loop, so the test looks at the order,
// the completeness and the card heights while it grows.
TEST_F(ReviewTabsTest, ALongListOfAnswersComesInWholeInOrderAndNoCardIsSqueezed) {
    const auto ended = storedSession(u"many"_s, SessionStatus::ended);
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const auto content = u"Answer %1"_s.arg(i);
        // The times rise with the index and set the expected order; the ids are padded to two
        // digits, so they sort the same way.
        storeMessage(ended.id, u"m%1"_s.arg(i, 2, 10, QChar(u'0')), AIMessageKind::answer, content,
                     core::AIMessageStatus::complete, 1000 + i);
        expected.append(content);
        // Notes placed in the middle of the answers, with the same time as answer 25, must be
        // skipped without disturbing the order.
        if (i == 25)
            storeMessage(ended.id, u"m%1n"_s.arg(i), AIMessageKind::summary, u"notes"_s,
                         core::AIMessageStatus::complete, 1000 + i);
    }
    model = makeModel();
    const auto review = makeReview(ended, ReviewTab::answers);
    const auto* tab = tabOf<AnswersTab>(*review);
    // The height is that of the card around each answer, which is what a crowded layout would
    // squeeze.
    const auto heights = [&] {
        std::vector<int> shown;
        for (const auto* answer : tab->answers())
            shown.push_back(answer->parentWidget()->height());
        return shown;
    };
    settle();
    // The cards made at once keep their height while the others come in below them.
    const auto first = heights();
    // The first batch has to be smaller than the whole list, or the growth below would not be
    // tested.
    ASSERT_LT(first.size(), std::size_t(expected.size()));
    bool kept = true;
    // The limit ends the loop if the filling does not finish; the comparison of the contents then
    // fails instead of the test hanging.
    for (int turn = 0; turn < 10000 && tab->isFilling(); ++turn) {
        settle();
        const auto now = heights();
        // Compares only the cards of the first batch; those added later may have other heights.
        kept = kept && std::equal(first.begin(), first.end(), now.begin());
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(answerContents(*tab), expected);
    EXPECT_FALSE(tab->emptyState()->isVisibleTo(review.get()));
}

// Forty lines are stored so that the cut is certain, and the same tab is then looked at for an
// ended and for a live session.
TEST_F(ReviewTabsTest, DetailsCutLongFieldsAtFourteenLinesAndOfferEditingOnlyWhenNotLive) {
    auto ended = storedSession(u"d"_s, SessionStatus::ended);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(u"Line %1"_s.arg(i));
    ended.background = lines.join(u'\n');
    ASSERT_TRUE(database->saveSession(ended));
    const auto review = makeReview(ended, ReviewTab::details);
    const auto* tab = tabOf<DetailsTab>(*review);
    QStringList labels;
    for (const auto* label : tab->rowLabels())
        labels.append(label->text());
    // The fixture's stored session has a company and a role, so both of their rows appear here.
    EXPECT_EQ(labels, (QStringList{u"Type"_s, u"Company"_s, u"Role"_s, u"Language"_s, u"Answers"_s,
                                   u"Transcript"_s}));
    ASSERT_EQ(tab->fieldTitles().size(), 3);
    // Field titles are shown in capitals, while the row labels above keep their case.
    EXPECT_EQ(tab->fieldTitles()[0]->text(), u"Your product and pitch"_s.toUpper());
    EXPECT_EQ(tab->fieldTitles()[2]->text(), u"AI instructions"_s.toUpper());
    const auto* background = tab->fieldTexts()[0];
    const auto shown = background->lines(background->width());
    ASSERT_EQ(shown.size(), 14);
    EXPECT_EQ(shown.first(), u"Line 1"_s);
    EXPECT_NE(shown.last(), u"Line 14"_s) << "the last line shown says that more follows";
    // The height must fit the cut text, so that the hidden lines leave no empty space below it.
    EXPECT_EQ(background->height(), background->heightForWidth(background->width()));

    ASSERT_NE(tab->editButton(), nullptr);
    EXPECT_EQ(tab->editButton()->text(), u"Edit session…"_s);
    // Opens the editor with the session's values already in the draft, including the full
    // background and not the shortened one.
    tab->editButton()->click();
    EXPECT_EQ(model->route(), AppRoute(route::Editor{}));
    EXPECT_EQ(model->draft().background, ended.background);

    const auto liveStored = storedSession(u"lv"_s);
    startLive(liveStored);
    const auto liveReview = makeReview(liveStored, ReviewTab::details);
    // A session that is running cannot be edited from here: the button is missing, not disabled.
    EXPECT_EQ(tabOf<DetailsTab>(*liveReview)->editButton(), nullptr);
}

} // namespace
