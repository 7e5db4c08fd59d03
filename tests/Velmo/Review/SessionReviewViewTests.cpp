/*
 * Builds the session review page over sessions stored through the fixture and checks what it
 * offers while a session is stored, live or ended. A test stores a session, makes the page for it,
 * presses its buttons or triggers its menu actions, and reads the outcome from the page as well as
 * from the model, the database or the clipboard. Calls to settle() stand between an action and the
 * checks that depend on layout or on work finished later. Since the page can build its header
 * again when the model changes, a header is fetched anew from the page after such a step.
 */
#include "Components/Badge.h"
#include "Components/ConfirmationDialog.h"
#include "Components/LineLimitedLabel.h"
#include "Components/ProminentButton.h"
#include "Components/SegmentedPicker.h"
#include "Components/TextLabel.h"
#include "ReviewFixture.h"
#include "Screens/Review/BackLink.h"
#include "Screens/Review/MoreActionsButton.h"
#include "Screens/Review/ReviewActionsMenu.h"
#include "Screens/Review/ReviewHeader.h"
#include "Screens/Review/TranscriptTab.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTabBar>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the fixture; it gives the suite its name, and GoogleTest makes a new object of
// it for each test.
class SessionReviewViewTest : public test::ReviewFixture {};

// Flattens a menu into its titles in order, with a dash for each separator, so that one comparison
// covers wording, order and grouping.
QStringList titlesOf(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles.append(action->isSeparator() ? u"—"_s : action->text());
    return titles;
}

TEST_F(SessionReviewViewTest, AStoredSessionOffersToStartAndTheMoreMenu) {
    const auto ready = storedSession(u"r"_s);
    const auto review = makeReview(ready);
    const auto* header = review->header();
    EXPECT_EQ(header->titleLabel()->text(), u"Stored"_s);
    EXPECT_EQ(header->badge()->text(), u"Ready"_s);
    // ASSERT rather than EXPECT, because the next line dereferences the button and a null one has
    // to end the test here.
    ASSERT_NE(header->startButton(), nullptr);
    EXPECT_EQ(header->startButton()->text(), u"Start session"_s);
    EXPECT_EQ(header->showOverlayButton(), nullptr);
    EXPECT_EQ(header->endButton(), nullptr);
    ASSERT_NE(header->moreButton(), nullptr);
    EXPECT_EQ(header->moreButton()->accessibleName(), u"More actions"_s);

    const auto* menu = header->actionsMenu();
    EXPECT_EQ(titlesOf(*menu), (QStringList{u"Edit…"_s, u"Duplicate"_s, u"Copy transcript"_s, u"Export"_s,
                                            u"—"_s, u"Delete…"_s}));
    EXPECT_EQ(titlesOf(*menu->exportMenu()), (QStringList{u"Markdown"_s, u"Plain text"_s, u"JSON"_s}));
    // Nothing was stored of its transcript.
    EXPECT_FALSE(menu->copyTranscriptAction()->isEnabled());
    for (const QAction* action : {menu->editAction(), menu->duplicateAction(), menu->deleteAction()})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    // The click moves the model to the Connect route, which carries the id of the stored session.
    review->header()->startButton()->click();
    EXPECT_EQ(model->route(), AppRoute(route::Connect{u"r"_s}));
}

TEST_F(SessionReviewViewTest, TheTitleKeepsToOneLineWhileTheRowHasRoomForIt) {
    const auto session = storedSession(u"t"_s, core::SessionStatus::ended, u"Northwind final round"_s);
    const auto review = makeReview(session);
    auto* title = review->header()->titleLabel();
    // Limits are derived from the label's own font, so they hold whatever font is installed. With
    // a spacing of 20 px the limit is 20 * 3 / 2 = 30: one line stays below it, two lines (40) lie
    // above.
    const int line = QFontMetrics(title->labelFont()).lineSpacing();
    settle();
    EXPECT_LT(title->height(), line * 3 / 2) << "one line at " << review->width() << " px";
    // The badge follows the title.
    const int badgeLeft = review->header()->badge()->mapTo(review.get(), QPoint()).x();
    // Both positions are mapped to the page, because x() is relative to a widget's parent. A title
    // that starts at 24 and is 200 wide ends at 224, so the badge has to begin before 240.
    EXPECT_LT(badgeLeft - (title->mapTo(review.get(), QPoint()).x() + title->width()), 16);

    // A title longer than the row wraps onto a second line and no further.
    const auto long_ = storedSession(u"l"_s, core::SessionStatus::ended,
                                     u"Northwind final round with the whole hiring panel and the CTO"_s);
    const auto narrow = makeReview(long_);
    narrow->resize(600, 640);
    settle();
    const int height = narrow->header()->titleLabel()->height();
    // The two bounds together mean two lines: with 20 px lines, a title left on one line fails the
    // first check and a third line (60) fails the second.
    EXPECT_GT(height, line * 3 / 2);
    EXPECT_LE(height, line * 2);
}

TEST_F(SessionReviewViewTest, AnEndedSessionResumesAndItsMenuActsThroughTheModel) {
    const auto ended = storedSession(u"e"_s, core::SessionStatus::ended);
    // This segment is what enables the copy action below; a session without one has it disabled.
    storeSegment(ended.id, core::Speaker::them, u"Hello there"_s, 1);
    const auto review = makeReview(ended);
    auto* header = review->header();
    EXPECT_EQ(header->badge()->text(), u"Ended"_s);
    EXPECT_EQ(header->startButton()->text(), u"Resume session"_s);
    EXPECT_TRUE(header->metaLabel()->text().contains(u"1:20"_s)) << header->metaLabel()->text().toStdString();

    auto* menu = header->actionsMenu();
    ASSERT_TRUE(menu->copyTranscriptAction()->isEnabled());
    menu->copyTranscriptAction()->trigger();
    settle();
    EXPECT_EQ(clipboard->texts, QStringList{u"Them: Hello there"_s});

    // The copy reloads the model, so the page built its header again.
    review->header()->actionsMenu()->editAction()->trigger();
    settle();
    // The expected route names no session, so the draft is checked too: its id tells which session
    // is being edited.
    EXPECT_EQ(model->route(), AppRoute(route::Editor{}));
    EXPECT_EQ(model->draft().id, ended.id);

    review->header()->backLink()->click();
    EXPECT_EQ(model->route(), AppRoute(route::Sessions{}));
}

TEST_F(SessionReviewViewTest, WhileLiveTheHeaderShowsTheOverlayAndEndsAndFollowsTheEnd) {
    const auto stored = storedSession(u"l"_s);
    auto& live = startLive(stored);
    const auto review = makeReview(stored);
    ASSERT_TRUE(review->isLive());
    auto* header = review->header();
    EXPECT_EQ(header->badge()->text(), u"Live"_s);
    EXPECT_TRUE(header->metaLabel()->text().contains(u" · in progress · "_s))
        << header->metaLabel()->text().toStdString();
    EXPECT_EQ(header->startButton(), nullptr);
    EXPECT_EQ(header->moreButton(), nullptr);
    ASSERT_NE(header->showOverlayButton(), nullptr);
    EXPECT_EQ(header->showOverlayButton()->text(), u"Show overlay"_s);
    EXPECT_EQ(header->endButton()->text(), u"End session"_s);

    // Hidden first, so that the click has something to undo and the check cannot pass without it.
    live.setHidden(true);
    header->showOverlayButton()->click();
    EXPECT_FALSE(live.state().isHidden());
    int ends = 0;
    // The button asks through a signal; the test counts the requests and then does the ending
    // itself.
    QObject::connect(review.get(), &SessionReviewView::endRequested, [&] { ++ends; });
    header->endButton()->click();
    EXPECT_EQ(ends, 1);

    // Whoever ends it stores it ended and lets the model go of it.
    live.end();
    time.runPending();
    // The model lets go only after the session has ended and its pending work has run. The same
    // page then has to leave its live state, so everything below is read through review->header()
    // and not through the earlier pointer.
    model->setLive(nullptr);
    EXPECT_FALSE(review->isLive());
    EXPECT_EQ(review->header()->badge()->text(), u"Ended"_s);
    EXPECT_EQ(review->header()->startButton()->text(), u"Resume session"_s);
    EXPECT_NE(review->header()->moreButton(), nullptr);
}

TEST_F(SessionReviewViewTest, DeletingAsksFirstAndCancelKeepsTheSession) {
    const auto ended = storedSession(u"d"_s, core::SessionStatus::ended, u"Quarterly review"_s);
    const auto review = makeReview(ended, ReviewTab::details);
    // Puts the model on the review route, so that the move to Sessions checked at the end is known
    // to come from the deletion.
    model->setRoute(route::Review{ended.id});

    review->header()->actionsMenu()->deleteAction()->trigger();
    // The dialog exists as soon as the action has been triggered, and it does not block, or the
    // lines below could not press its buttons.
    auto* confirmation = review->deleteConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->isVisible());
    EXPECT_EQ(confirmation->windowModality(), Qt::WindowModal);
    EXPECT_EQ(confirmation->text(), u"Delete \"Quarterly review\"?"_s);
    EXPECT_EQ(confirmation->informativeText(), u"Its transcript and answers are removed permanently."_s);
    EXPECT_EQ(confirmation->destructiveButton()->text(), u"Delete session"_s);
    EXPECT_EQ(confirmation->windowTitle(), u"Delete session"_s);
    EXPECT_EQ(confirmation->cancelButton()->text(), u"Cancel"_s);

    confirmation->cancelButton()->click();
    settle();
    // value() unwraps the outcome of the query, has_value() tells whether the session is still
    // stored.
    EXPECT_TRUE(database->session(ended.id).value().has_value());
    EXPECT_EQ(review->deleteConfirmation(), nullptr);

    // The cancelled dialog is gone, so the action has to produce a new one, which is fetched again
    // from the page.
    review->header()->actionsMenu()->deleteAction()->trigger();
    review->deleteConfirmation()->destructiveButton()->click();
    settle();
    EXPECT_FALSE(database->session(ended.id).value().has_value());
    EXPECT_EQ(model->route(), AppRoute(route::Sessions{}));
    EXPECT_EQ(model->banner()->text, u"Session deleted"_s);
}

TEST_F(SessionReviewViewTest, TheTabSelectorNamesTheTabsAndSwitchesTheContent) {
    const auto ended = storedSession(u"t"_s, core::SessionStatus::ended);
    const auto review = makeReview(ended);
    QStringList labels;
    // segment() gives null past the last index, which ends the loop: with four tabs it stops at i
    // = 4.
    for (int i = 0; review->tabPicker()->segment(i); ++i)
        labels.append(review->tabPicker()->segment(i)->text());
    EXPECT_EQ(labels, (QStringList{u"AI notes"_s, u"Transcript"_s, u"Answers"_s, u"Details"_s}));
    EXPECT_EQ(review->tabPicker()->currentIndex(), 1);
    EXPECT_NE(qobject_cast<TranscriptTab*>(review->tabContent()), nullptr);
    EXPECT_TRUE(review->findChildren<QTabBar*>().isEmpty()) << "a segmented control, not a tab bar";
    EXPECT_LE(review->tabPicker()->width(), SessionReviewView::tabBarMaxWidth);

    // Index 3 is Details in the order checked above; the content has to change along with the
    // selected tab.
    review->tabPicker()->segment(3)->click();
    EXPECT_EQ(review->tab(), ReviewTab::details);
    EXPECT_EQ(qobject_cast<TranscriptTab*>(review->tabContent()), nullptr);
}

} // namespace
