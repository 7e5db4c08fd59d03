/*
 * Drives real row widgets inside a sessions page. A test stores sessions, makes the model, sets a
 * live session if it needs one, builds the page and finds a row by its session id; then it clicks
 * the button or triggers menu items and reads the outcome from the model's route, draft and
 * banner. Menu items are found by their visible text, so a changed label breaks the lookup.
 * Deletion takes two steps: the menu item only asks, and the test answers through the fake prompt.
 * The last tests check geometry and painted pixels.
 */
#include "Components/Badge.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Sessions/RowMenuButton.h"
#include "SessionsListFixture.h"
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace velmo::test {
namespace {

using Status = core::SessionStatus;

// The texts of a menu's items, "-" for a separator, hidden items left out; a submenu as
// "title > item, item".
QStringList itemsOf(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            items.append(QStringLiteral("-"));
        } else if (action->menu()) {
            // The submenu is listed by this same function, so hidden items are left out there too.
            items.append(action->text() + QStringLiteral(" > ") + itemsOf(*action->menu()).join(u", "));
        } else {
            items.append(action->text());
        }
    }
    return items;
}

// Compares the whole text, ellipsis included, and considers hidden items as well. It doesn't look
// inside submenus: to reach their items, pass the submenu itself. The result is null when no item
// has the text.
QAction* itemOf(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class SessionRowTest : public SessionsListFixture {};

TEST_F(SessionRowTest, EachStatusShowsItsBadgeButtonAndMenu) {
    storedSession(QStringLiteral("ready"), Status::ready, QStringLiteral("Ready one"));
    storedSession(QStringLiteral("stale"), Status::live, QStringLiteral("Stale one"));
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    auto model = makeModel();
    // Start-up closed the stale live session; store it as live again, as another process might.
    core::Session stale = *model->session(QStringLiteral("stale"));
    stale.status = Status::live;
    ASSERT_TRUE(database->saveSession(stale));
    // This session and the change to the stale one are stored after the model was made, so the
    // model learns of them only through the reload.
    const core::Session running =
        storedSession(QStringLiteral("running"), Status::ready, QStringLiteral("Running"));
    model->reload();
    model->setLive(liveOf(running));
    auto page = makePage(*model);

    struct Case {
        QString id;
        QString badge;
        QString button;
        QStringList menu;
        bool deleteEnabled;
    };
    const QString exports = QStringLiteral("Export > Markdown, Plain text, JSON");
    // The running session is stored as ready, yet its row says Live, because being the model's
    // live session wins over the stored status. The stale one is the reverse: stored as live but
    // not the model's live session, so it is interrupted. Only the ended session lists the Export
    // submenu.
    const std::vector<Case> table = {
        {"running", "Live", "Show", {"Review", "Edit…", "Duplicate", "-", "Delete…"}, false},
        {"ready", "Ready", "Start", {"Open", "Edit…", "Duplicate", "-", "Delete…"}, true},
        {"stale", "Interrupted", "Review", {"Review", "Edit…", "Duplicate", "-", "Delete…"}, true},
        {"ended", "Ended", "Review", {"Review", "Edit…", "Duplicate", exports, "-", "Delete…"}, true},
    };
    for (const Case& c : table) {
        app::SessionRow* row = rowOf(*page, c.id);
        ASSERT_NE(row, nullptr) << c.id.toStdString();
        EXPECT_EQ(row->badge()->text(), c.badge);
        EXPECT_TRUE(row->badge()->isVisibleTo(row));
        EXPECT_EQ(row->primaryButton()->text(), c.button);
        EXPECT_TRUE(row->primaryButton()->isVisibleTo(row));
        EXPECT_EQ(itemsOf(*row->actionsMenu()), c.menu) << c.id.toStdString();
        EXPECT_EQ(itemOf(*row->actionsMenu(), "Delete…")->isEnabled(), c.deleteEnabled) << c.id.toStdString();
        EXPECT_EQ(row->menuButton()->accessibleName(), "Session actions");
        EXPECT_EQ(row->menuButton()->menu(), row->actionsMenu());
    }
    // Ending the live session turns its row into a ready one again at the next redraw.
    model->setLive(nullptr);
    // The row is looked up afresh, so the check doesn't rely on the widget from the loop still
    // showing this session.
    EXPECT_EQ(rowOf(*page, "running")->badge()->text(), "Ready");
}

TEST_F(SessionRowTest, PrimaryButtonsOpenTheirPagesAndShowBringsTheOverlayBack) {
    storedSession(QStringLiteral("ready"), Status::ready, QStringLiteral("Ready one"));
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    const core::Session running =
        storedSession(QStringLiteral("running"), Status::ready, QStringLiteral("Running"));
    auto model = makeModel();
    auto live = liveOf(running);
    model->setLive(live);
    // The overlay is hidden first, so that the check after the click proves that Show brought it
    // back.
    live->setHidden(true);
    auto page = makePage(*model);

    rowOf(*page, "ready")->primaryButton()->click();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Connect{"ready"}));
    rowOf(*page, "ended")->primaryButton()->click();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Review{"ended"}));
    rowOf(*page, "running")->primaryButton()->click();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Review{"running"}));
    EXPECT_FALSE(live->state().isHidden());

    // A double click anywhere on a row opens it.
    app::SessionRow* ready = rowOf(*page, "ready");
    // The route is now the running session's review, so arriving at Connect again can only come
    // from the double click. The event goes straight to the row and is handled before sendEvent
    // returns.
    const QPointF point(ready->width() / 3.0, 5);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, point, ready->mapToGlobal(point), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ready, &doubleClick);
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Connect{"ready"}));
}

TEST_F(SessionRowTest, MenuItemsActOnTheRowsSession) {
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    auto model = makeModel();
    auto page = makePage(*model);
    app::SessionRow* row = rowOf(*page, "ended");

    itemOf(*row->actionsMenu(), "Review")->trigger();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Review{"ended"}));

    itemOf(*row->actionsMenu(), "Edit…")->trigger();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Editor{}));
    EXPECT_EQ(model->draft().id, "ended");
    EXPECT_FALSE(model->draftIsNew());
    // The editor gets the whole record, long texts included.
    EXPECT_EQ(model->draft().background, "Ten years in procurement.");

    itemOf(*row->actionsMenu(), "Duplicate")->trigger();
    // With two sessions in the model and distinct ids, the search below can't come back empty, so
    // the copy may be used without a further check. It is found by its id because its place in the
    // list is not assumed.
    ASSERT_EQ(model->sessions().size(), 2u);
    const auto copy = std::find_if(model->sessions().begin(), model->sessions().end(),
                                   [](const core::Session& s) { return s.id != "ended"; });
    EXPECT_EQ(copy->title, "Ended one (copy)");
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Connect{copy->id}));

    saveLocations->path = QDir::temp().filePath(QStringLiteral("velmo-sessions-export-test.md"));
    QMenu* exports = itemOf(*row->actionsMenu(), "Export")->menu();
    ASSERT_NE(exports, nullptr);
    itemOf(*exports, "Markdown")->trigger();
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_EQ(model->banner()->text, "Exported to velmo-sessions-export-test.md");
    EXPECT_FALSE(model->banner()->isError);
    QFile::remove(*saveLocations->path);
}

TEST_F(SessionRowTest, DeleteAsksFirstAndOnlyTheDestructiveAnswerDeletes) {
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    auto model = makeModel();
    auto page = makePage(*model);
    QAction* remove = itemOf(*rowOf(*page, "ended")->actionsMenu(), "Delete…");

    // Triggering the item only asks: the session waits in pendingDelete until the prompt is
    // answered. A refusal clears it and leaves both the sessions and the banner as they were.
    remove->trigger();
    ASSERT_TRUE(prompt.asked.has_value());
    EXPECT_EQ(prompt.asked->title, "Delete \"Ended one\"?");
    EXPECT_EQ(prompt.asked->message, "Its transcript and answers are removed permanently.");
    EXPECT_EQ(prompt.asked->deleteTitle, "Delete session");
    ASSERT_TRUE(page->pendingDelete().has_value());
    EXPECT_EQ(page->pendingDelete()->id, "ended");
    prompt.answer(false);
    EXPECT_FALSE(page->pendingDelete().has_value());
    EXPECT_EQ(model->sessions().size(), 1u);
    EXPECT_FALSE(model->banner().has_value());

    // The same menu item can ask again after a refusal. Once its only session is gone, the page
    // falls back to the empty state.
    remove->trigger();
    prompt.answer(true);
    EXPECT_FALSE(page->pendingDelete().has_value());
    EXPECT_TRUE(model->sessions().empty());
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_EQ(model->banner()->text, "Session deleted");
    EXPECT_NE(page->emptyState(), nullptr);
}

TEST_F(SessionRowTest, AFailedDeleteOrDuplicateShowsTheErrorBannerNeverASuccess) {
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    auto model = makeModel();
    auto page = makePage(*model);
    // The refusals are set up after the session is stored, since storing it is itself an insert
    // into this table.
    refuse(QStringLiteral("DELETE"), QStringLiteral("sessions"));
    refuse(QStringLiteral("INSERT"), QStringLiteral("sessions"));

    itemOf(*rowOf(*page, "ended")->actionsMenu(), "Delete…")->trigger();
    prompt.answer(true);
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith("The session could not be deleted: "))
        << model->banner()->text.toStdString();
    EXPECT_EQ(rowTitles(*page), QStringList({"Ended one"}));

    // Starting from the list route gives the route check below its meaning: a successful duplicate
    // would have moved on to the copy's Connect page.
    model->setRoute(app::route::Sessions{});
    itemOf(*rowOf(*page, "ended")->actionsMenu(), "Duplicate")->trigger();
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith("The session could not be duplicated: "))
        << model->banner()->text.toStdString();
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Sessions{}));
    EXPECT_EQ(rowTitles(*page), QStringList({"Ended one"}));
}

TEST_F(SessionRowTest, TheRunningSessionCannotBeDeletedFromItsRow) {
    const core::Session running =
        storedSession(QStringLiteral("running"), Status::ready, QStringLiteral("Running"));
    auto model = makeModel();
    model->setLive(liveOf(running));
    auto page = makePage(*model);
    QAction* remove = itemOf(*rowOf(*page, "running")->actionsMenu(), "Delete…");
    EXPECT_FALSE(remove->isEnabled());
    // A disabled QAction emits no signal when it is triggered, so the question must not come up.
    remove->trigger();
    EXPECT_FALSE(prompt.asked.has_value());
}

TEST_F(SessionRowTest, ALongTitleIsCutBeforeTheBadgeAndTheButtonsKeepTheirPlace) {
    // The 26 characters repeated six times make 156, more than the row has room for at the
    // fixture's page width, so the label has to end in an ellipsis.
    storedSession(QStringLiteral("long"), Status::ended,
                  QString(QStringLiteral("A very long session title ")).repeated(6));
    auto model = makeModel();
    auto page = makePage(*model);
    app::SessionRow* row = rowOf(*page, "long");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->titleLabel()->text().endsWith(QChar(0x2026)));
    // For a QRect, right() is x + width - 1, the last column inside it. A strict comparison with
    // the next widget's x thus lets two widgets touch but not overlap, and the menu button needs
    // the + 1 below to give its real edge, 12 short of the row's width.
    EXPECT_LE(row->titleLabel()->geometry().right(), row->badge()->x());
    EXPECT_LT(row->badge()->geometry().right(), row->primaryButton()->x());
    EXPECT_LT(row->subtitleLabel()->geometry().right(), row->primaryButton()->x());
    EXPECT_LT(row->primaryButton()->geometry().right(), row->menuButton()->x());
    EXPECT_EQ(row->menuButton()->geometry().right() + 1, row->width() - 12);
    EXPECT_EQ(row->height(), 62);
}

TEST_F(SessionRowTest, HoveringMakesTheRowsBackgroundOpaque) {
    storedSession(QStringLiteral("ended"), Status::ended, QStringLiteral("Ended one"));
    auto model = makeModel();
    auto page = makePage(*model);
    app::SchemePalette::apply(page.get(), app::ColorScheme::dark);
    app::SessionRow* row = rowOf(*page, "ended");
    const QColor window = app::Theme::windowBackground().resolved(app::ColorScheme::dark);
    const QColor control = app::Theme::controlBackground().resolved(app::ColorScheme::dark);
    // A point of the background between the tile and the title.
    const QPoint inside = row->mapTo(page.get(), QPoint(55, 4));
    // Both colours are kept for a comparison at the end: if the control and window colours were
    // nearly equal, each check in the loop could pass even though hovering changed nothing.
    std::vector<QColor> samples;
    for (const bool hovered : {false, true}) {
        if (hovered) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
        EXPECT_EQ(row->isHovered(), hovered);
        const QImage image = renderWidget(*page);
        // The control colour is laid over the window colour, at three quarters or in full. A
        // channel of 40 over one of 20 would give 0.75 * 40 + 0.25 * 20 = 35 at rest and 40 when
        // hovered. The tolerance of 1 allows for rounding.
        const QColor expected = composed(app::withOpacity(control, hovered ? 1.0 : 0.75), window);
        samples.push_back(image.pixelColor(inside));
        EXPECT_TRUE(colorsNear(image.pixelColor(inside), expected, 1))
            << image.pixelColor(inside).name().toStdString() << " " << expected.name().toStdString();
    }
    EXPECT_NE(samples[0], samples[1]);
}

} // namespace
} // namespace velmo::test
