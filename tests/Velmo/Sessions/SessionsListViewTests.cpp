/*
 * Tests the whole sessions page: filter chips, search field, count, empty states and the scrolling
 * list. The page shows the model's sessions newest first, narrowed by kind and search, while the
 * count stays that of all sessions. In a long list the first rows show at once and the rest is
 * read later, so a test either waits for it or starts a search, which brings in the whole list.
 * Sessions written straight to the database reach the page through a reload; changes made through
 * the model or its library arrive without one.
 */
#include "Components/EmptyStateView.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Model/SessionLibrary.h"
#include "Screens/Sessions/FilterChip.h"
#include "SessionsListFixture.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <functional>

namespace velmo::test {
namespace {

using Status = core::SessionStatus;

class SessionsListViewTest : public SessionsListFixture {
protected:
    // The age is in seconds, and a smaller one places the session higher in the list. The company
    // is emptied so that it can't match a search. The save is checked with EXPECT because ASSERT
    // works only in functions that return void.
    core::Session storedOf(const QString& id, core::SessionKind kind, const QString& title, double age) {
        core::Session session = storedSession(id, Status::ended, title);
        session.kind = kind;
        session.company = QString();
        session.createdAt = time.now() - age;
        session.startedAt = session.createdAt;
        session.endedAt = session.createdAt + 65;
        EXPECT_TRUE(database->saveSession(session));
        return session;
    }
};

TEST_F(SessionsListViewTest, WithoutSessionsItOffersToCreateOneWhateverTheFilterAndSearch) {
    auto model = makeModel();
    auto page = makePage(*model);
    // Filter and search are set although there is nothing to narrow: having no sessions at all
    // must win over them, or the page would say that nothing matches.
    page->setFilter(core::SessionKind::meeting);
    page->searchField()->setText(QStringLiteral("anything"));
    app::EmptyStateView* empty = page->emptyState();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), "No sessions yet");
    EXPECT_EQ(empty->messageLabel()->text(),
              "Create a session with your background and what the conversation is about. TalkZaffo then "
              "listens along, transcribes the call and suggests what to say.");
    EXPECT_EQ(page->countLabel()->text(), "0");
    EXPECT_FALSE(page->rowList()->isVisibleTo(page.get()));
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), "Create session");

    empty->actionButton()->click();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Editor{}));
    EXPECT_TRUE(model->draftIsNew());
    // The draft is an interview although the filter is set to meetings, so the filter doesn't
    // carry over to a new session.
    EXPECT_EQ(model->draft().kind, core::SessionKind::interview);
    EXPECT_EQ(model->draft().title, QString());
}

TEST_F(SessionsListViewTest, NothingVisibleShowsNoMatchesWithoutActionAndTheCountOfAll) {
    storedOf("a", core::SessionKind::interview, "Platform interview", 10);
    storedOf("b", core::SessionKind::meeting, "Weekly sync", 20);
    auto model = makeModel();
    auto page = makePage(*model);
    EXPECT_EQ(page->emptyState(), nullptr);
    EXPECT_EQ(page->countLabel()->text(), "2");

    // These are two ways to end up without rows: a search that no session matches, and a kind that
    // no stored session has. Both values are set in each round, so nothing is left over from the
    // round before.
    for (const auto& [filter, search] : std::vector<std::pair<std::optional<core::SessionKind>, QString>>{
             {std::nullopt, "nothing like it"}, {core::SessionKind::sales, ""}}) {
        page->setFilter(filter);
        page->searchField()->setText(search);
        app::EmptyStateView* empty = page->emptyState();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->titleLabel()->text(), "No matching sessions");
        EXPECT_EQ(empty->messageLabel()->text(), "Try a different search or filter.");
        EXPECT_EQ(empty->actionButton(), nullptr);
        EXPECT_EQ(page->countLabel()->text(), "2");
    }
}

TEST_F(SessionsListViewTest, ChipsAndTypingNarrowTheRowsInTheModelsOrder) {
    storedOf("a", core::SessionKind::interview, "Platform interview", 10);
    storedOf("b", core::SessionKind::meeting, "Weekly sync", 20);
    storedOf("c", core::SessionKind::meeting, "Budget review", 30);
    auto model = makeModel();
    auto page = makePage(*model);
    EXPECT_EQ(rowTitles(*page), QStringList({"Platform interview", "Weekly sync", "Budget review"}));

    const auto& chips = page->chips();
    ASSERT_EQ(chips.size(), 6u);
    QStringList chipTitles;
    for (app::FilterChip* chip : chips) {
        chipTitles.append(chip->text());
    }
    EXPECT_EQ(chipTitles, QStringList({"All", "Job interview", "Meeting", "Sales call", "Presentation / Q&A",
                                       "General conversation"}));
    EXPECT_TRUE(chips[0]->isSelected());

    // Choosing the selected chip again keeps it.
    for (int click = 0; click < 2; ++click) {
        chips[2]->click();
        EXPECT_EQ(page->filter(), core::SessionKind::meeting);
        EXPECT_TRUE(chips[2]->isSelected());
        EXPECT_FALSE(chips[0]->isSelected());
        EXPECT_EQ(rowTitles(*page), QStringList({"Weekly sync", "Budget review"}));
    }

    for (const QChar typed : QStringLiteral("BUD")) {
        // The key code is 0, as the field takes the character from the event's text. Because the
        // event is sent directly, the field doesn't need the focus.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(page->searchField(), &press);
    }
    EXPECT_EQ(page->searchField()->text(), "BUD");
    EXPECT_EQ(rowTitles(*page), QStringList({"Budget review"}));
    // Going back to all kinds leaves the search in place, so still only one of the three rows
    // shows.
    chips[0]->click();
    EXPECT_EQ(page->filter(), std::nullopt);
    EXPECT_EQ(rowTitles(*page), QStringList({"Budget review"}));
    page->searchField()->clear();
    EXPECT_EQ(rowTitles(*page).size(), 3);
}

TEST_F(SessionsListViewTest, TypingSearchesTheLoadedListWithoutReadingTheDatabase) {
    storedOf("a", core::SessionKind::interview, "Platform interview", 10);
    storedOf("b", core::SessionKind::meeting, "Weekly sync", 20);
    auto model = makeModel();
    auto page = makePage(*model);
    // From here on every read of the sessions fails.
    ASSERT_TRUE(database->connection().execute(QStringLiteral("ALTER TABLE sessions RENAME TO elsewhere")));
    page->searchField()->setText(QStringLiteral("sync"));
    EXPECT_EQ(rowTitles(*page), QStringList({"Weekly sync"}));
    // Between these two calls no row is left, as the interview's title doesn't hold "sync".
    // Clearing the search brings the interview back, again from the loaded list.
    page->setFilter(core::SessionKind::interview);
    page->searchField()->clear();
    EXPECT_EQ(rowTitles(*page), QStringList({"Platform interview"}));
}

TEST_F(SessionsListViewTest, OneStoredChangeUpdatesItsRowUnderTheSearchWithoutReadingTheList) {
    storedOf("a", core::SessionKind::interview, "Platform interview", 10);
    const core::Session sync = storedOf("b", core::SessionKind::meeting, "Weekly sync", 20);
    auto model = makeModel();
    auto page = makePage(*model);
    // A reset would mean that the list was replaced as a whole. None may occur through the four
    // changes below, which are one duplicate, two saves and one deletion.
    int resets = 0;
    QObject::connect(&model->library(), &app::SessionLibrary::sessionsReset, [&] { ++resets; });
    page->searchField()->setText(QStringLiteral("sync"));

    model->duplicate(sync);
    EXPECT_EQ(rowTitles(*page), QStringList({"Weekly sync (copy)", "Weekly sync"}));
    EXPECT_EQ(page->countLabel()->text(), "3");

    auto renamed = *model->session(QStringLiteral("b"));
    renamed.title = QStringLiteral("Monthly sync");
    ASSERT_TRUE(model->library().save(renamed));
    EXPECT_EQ(rowTitles(*page), QStringList({"Weekly sync (copy)", "Monthly sync"}));
    // The new title no longer holds "sync", so the row leaves the search result although the
    // session is still stored.
    renamed.title = QStringLiteral("Monthly review");
    ASSERT_TRUE(model->library().save(renamed));
    EXPECT_EQ(rowTitles(*page), QStringList({"Weekly sync (copy)"}));

    // The copy is the newest session and so comes first. Without it no title matches the search,
    // while two sessions remain in the count.
    model->deleteSession(model->sessions().front());
    EXPECT_TRUE(rowTitles(*page).isEmpty());
    EXPECT_EQ(page->countLabel()->text(), "2");
    EXPECT_EQ(resets, 0);
}

TEST_F(SessionsListViewTest, EveryChipIsWhollyShownAtTheNarrowestWindow) {
    auto model = makeModel();
    // The page beside the sidebar of a window at its minimum width.
    const auto page = makePage(*model);
    QCoreApplication::processEvents();
    // A null rectangle intersects nothing, so the first chip passes the overlap check.
    QRect previous;
    for (const app::FilterChip* chip : page->chips()) {
        const QRect placed(chip->mapTo(page.get(), QPoint()), chip->size());
        EXPECT_EQ(placed.width(), chip->sizeHint().width()) << chip->text().toStdString();
        EXPECT_TRUE(page->rect().contains(placed)) << chip->text().toStdString();
        // The visible region leaves out what a parent clips, so a chip of full width that is
        // partly scrolled out of sight fails here.
        EXPECT_TRUE(chip->visibleRegion().boundingRect() == chip->rect()) << chip->text().toStdString();
        EXPECT_FALSE(placed.intersects(previous));
        previous = placed;
    }
}

TEST_F(SessionsListViewTest, TheSearchFieldIsNamedForAssistiveTools) {
    auto model = makeModel();
    auto page = makePage(*model);
    EXPECT_EQ(page->searchField()->placeholderText(), "Search");
    EXPECT_EQ(page->searchField()->accessibleName(), "Search sessions");
    EXPECT_EQ(page->searchField()->width(), 200);
}

TEST_F(SessionsListViewTest, TheFirstRowsShowAtOnceAndSearchesFindTheWholeList) {
    // Twenty more than the first rows, so the oldest session is not among them. The sum has to be
    // even: the last index, stored - 1, is then odd and belongs to a general session, as the
    // filter case needs.
    const int stored = app::SessionLibrary::firstRows + 20;
    for (int index = 0; index < stored; ++index) {
        storedOf(QStringLiteral("s%1").arg(index),
                 index % 2 ? core::SessionKind::general : core::SessionKind::interview,
                 QStringLiteral("Session %1").arg(index), index);
    }
    // The highest number is part of no other title, whereas "Session 1" would also match "Session
    // 10".
    const QString oldest = QStringLiteral("Session %1").arg(stored - 1);
    const struct {
        const char* what;
        std::function<void(app::SessionsListView&)> act;
        QStringList shown;
    } cases[] = {
        {"a search", [&](app::SessionsListView& page) { page.searchField()->setText(oldest); }, {oldest}},
        {"a filter",
         [&](app::SessionsListView& page) {
             page.setFilter(core::SessionKind::general);
             page.searchField()->setText(QStringLiteral("session %1").arg(stored - 1));
         },
         {oldest}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new model, because a search leaves the whole list loaded and the next
        // case would no longer start from the first rows.
        auto model = makeModel();
        auto page = makePage(*model);
        EXPECT_EQ(page->countLabel()->text(), QString::number(stored))
            << "the count is the store's from the start";
        EXPECT_EQ(rowTitles(*page).front(), "Session 0");
        c.act(*page);
        EXPECT_EQ(rowTitles(*page), c.shown);
        // The test doesn't wait before this check, so the whole list has to be in the model as
        // soon as the search is done.
        EXPECT_EQ(model->sessions().size(), size_t(stored));
    }
}

TEST_F(SessionsListViewTest, OnlyTheRowsInViewExistAndScrollingRefillsThem) {
    for (int index = 0; index < 500; ++index) {
        storedOf(QStringLiteral("s%1").arg(index), core::SessionKind::general,
                 QStringLiteral("Session %1").arg(index), index);
    }
    auto model = makeModel();
    auto page = makePage(*model);
    // Hidden row widgets are counted as well, so spare ones can't pile up unnoticed. Rows are 62
    // high and the page is 620, so about ten fill it; the limit of 20 leaves room for a few more.
    const auto rows = [&] { return page->rowList()->viewport()->findChildren<app::SessionRow*>().size(); };
    const auto firstRows = rowTitles(*page);
    ASSERT_FALSE(firstRows.isEmpty());
    EXPECT_EQ(firstRows.front(), "Session 0");
    EXPECT_LT(rows(), 20);

    // The rest of the list comes from the worker that reads it.
    ASSERT_TRUE(waitUntil([&] { return page->rowList()->rowCount() == 500; }));
    QScrollBar* bar = page->rowList()->verticalScrollBar();
    // The scroll range depends on the number of rows, so the end of the bar is the end of the list
    // only once all 500 are there.
    bar->setValue(bar->maximum());
    const auto lastRows = rowTitles(*page);
    ASSERT_FALSE(lastRows.isEmpty());
    EXPECT_EQ(lastRows.back(), "Session 499");
    EXPECT_LT(rows(), 20);
    // The last row ends 24 points above the bottom edge.
    app::SessionRow* last = page->rowList()->rowsInView().back();
    // For a QRect, bottom() is the last line inside it, hence the + 1. The same margin of 24
    // applies at the left and right, which makes the 48 below.
    EXPECT_EQ(last->geometry().bottom() + 1, page->rowList()->viewport()->height() - 24);
    EXPECT_EQ(last->x(), 24);
    EXPECT_EQ(last->width(), page->rowList()->viewport()->width() - 48);

    bar->setValue(bar->maximum() / 2);
    const auto middle = rowTitles(*page);
    for (qsizetype index = 1; index < middle.size(); ++index) {
        // "Session " has 8 characters, so mid(8) turns "Session 249" into "249". Each number must
        // be one more than that of the row above, so refilling the rows after a jump neither skips
        // nor repeats a session.
        EXPECT_EQ(middle[index].mid(8).toInt(), middle[index - 1].mid(8).toInt() + 1);
    }
}

TEST_F(SessionsListViewTest, ANewSessionInTheModelAppearsAndTheCountFollows) {
    storedOf("a", core::SessionKind::interview, "First", 10);
    auto model = makeModel();
    auto page = makePage(*model);
    storedOf("b", core::SessionKind::interview, "Second", 5);
    model->reload();
    EXPECT_EQ(rowTitles(*page), QStringList({"Second", "First"}));
    EXPECT_EQ(page->countLabel()->text(), "2");
}

TEST_F(SessionsListViewTest, RendersInBothSchemes) {
    storedOf("a", core::SessionKind::interview,
             "Platform interview with a long title that does not fit beside "
             "its badge and buttons",
             10);
    storedSession(QStringLiteral("r"), Status::ready, QStringLiteral("Quarterly pitch"));
    storedSession(QStringLiteral("i"), Status::live, QStringLiteral("Interrupted call"));
    const core::Session running =
        storedSession(QStringLiteral("l"), Status::ready, QStringLiteral("Running call"));
    auto model = makeModel();
    model->setLive(liveOf(running));
    // Making the model closed this session, since it was stored as live. It is stored as live once
    // more and reloaded, so that the page has an interrupted row to draw.
    core::Session interrupted = *model->session(QStringLiteral("i"));
    interrupted.status = Status::live;
    ASSERT_TRUE(database->saveSession(interrupted));
    model->reload();
    // Unless this variable names a folder, no images are saved and only the colour check below is
    // made.
    const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
    for (const auto scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        auto page = makePage(*model);
        app::SchemePalette::apply(page.get(), scheme);
        const QImage image = renderWidget(*page);
        // This point lies in the left margin, as rows start at x = 24, and near the bottom edge
        // below the four rows, so it shows the page's own background.
        const QColor background = image.pixelColor(5, image.height() - 5);
        // The rows are drawn on the control background.
        app::SessionRow* row = page->rowList()->rowsInView().front();
        const QPoint inRow = row->mapTo(page.get(), QPoint(row->width() / 2, 3));
        EXPECT_FALSE(colorsNear(image.pixelColor(inRow), background, 0));
        if (!folder.isEmpty()) {
            image.save(QDir(folder).filePath(
                QStringLiteral("sessions-%1.png").arg(scheme == app::ColorScheme::dark ? "dark" : "light")));
            // A second page with a search that matches no session gives the picture of the empty
            // state, leaving the first page as it was.
            auto empty = std::make_unique<app::SessionsListView>(*model, prompt);
            empty->resize(683, 620);
            empty->searchField()->setText(QStringLiteral("zzz"));
            app::SchemePalette::apply(empty.get(), scheme);
            renderWidget(*empty).save(
                QDir(folder).filePath(QStringLiteral("sessions-none-%1.png")
                                          .arg(scheme == app::ColorScheme::dark ? "dark" : "light")));
        }
    }
}

} // namespace
} // namespace velmo::test
