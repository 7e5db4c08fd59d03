/*
 * Checks that the sessions page survives a deletion when it sits inside the real shell. The shell
 * gets its pages from a small factory, which builds the real list for one route and plain labels
 * for the others, and counts the lists it builds. The test searches, deletes a session through its
 * row, and then expects the same page object with its search still set and the banner on top.
 */
#include "Components/TextLabel.h"
#include "Screens/Shell/BannerView.h"
#include "Screens/Shell/PageArea.h"
#include "Screens/Shell/ShellPages.h"
#include "Screens/Shell/ShellView.h"
#include "SessionsListFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace velmo::test {
namespace {

// The real sessions list for the sessions route; labels for the other pages.
class ListShellPages final : public app::ShellPages {
public:
    ListShellPages(app::AppModel& model, app::DeletePrompt& prompt) : model_(model), prompt_(prompt) {}

    QWidget* signIn(app::AccountModel&) override { return new QLabel(QStringLiteral("sign-in")); }
    QWidget* connect(const core::Session&) override { return new QLabel(QStringLiteral("connect")); }
    QWidget* review(const core::Session&) override { return new QLabel(QStringLiteral("review")); }
    QWidget* sessions() override {
        ++listsBuilt;
        return new app::SessionsListView(model_, prompt_);
    }
    QWidget* editor() override { return new QLabel(QStringLiteral("editor")); }
    QWidget* backgrounds() override { return new QLabel(QStringLiteral("backgrounds")); }
    QWidget* settings() override { return new QLabel(QStringLiteral("settings")); }

    int listsBuilt = 0;

private:
    // Only references are kept, so the model and the prompt must outlive this object.
    app::AppModel& model_;
    app::DeletePrompt& prompt_;
};

class SessionsInShellTest : public SessionsListFixture {};

TEST_F(SessionsInShellTest, AReloadKeepsTheListPageAndItsSearchAndTheBannerFloatsOverIt) {
    storedSession(QStringLiteral("a"), core::SessionStatus::ended, QStringLiteral("Alpha review"));
    storedSession(QStringLiteral("b"), core::SessionStatus::ended, QStringLiteral("Alpha call"));
    storedSession(QStringLiteral("c"), core::SessionStatus::ended, QStringLiteral("Beta"));
    auto model = makeModel();
    ListShellPages pages(*model, prompt);
    // The shell is declared after the model and the pages, so it is destroyed before them.
    app::ShellView shell(*model, settings, pages, [] { return app::ColorScheme::light; });
    shell.resize(app::ShellView::minimumWidth, app::ShellView::minimumHeight);
    shell.show();
    auto* list = qobject_cast<app::SessionsListView*>(shell.pageArea()->page());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), shell.pageArea()->size());

    list->searchField()->setText(QStringLiteral("alpha"));
    ASSERT_EQ(rowTitles(*list).size(), 2);
    // Triggering the item only asks the question; the session is deleted by the answer after the
    // loop.
    for (QAction* action : rowOf(*list, "a")->actionsMenu()->actions()) {
        if (action->text() == QStringLiteral("Delete…")) {
            action->trigger();
        }
    }
    prompt.answer(true);

    // The same page, with its search, now lists what is left.
    EXPECT_EQ(shell.pageArea()->page(), list);
    EXPECT_EQ(pages.listsBuilt, 1);
    EXPECT_EQ(list->searchField()->text(), "alpha");
    EXPECT_EQ(rowTitles(*list), QStringList({"Alpha call"}));
    // Three sessions less the deleted one leave two, though the search shows just one row: the
    // count ignores the search.
    EXPECT_EQ(list->countLabel()->text(), "2");
    app::BannerView* banner = shell.pageArea()->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->banner().text, "Session deleted");
    // The banner is a child of the page area and not of the list, so it can lie over the list
    // without being part of it.
    EXPECT_EQ(banner->parentWidget(), shell.pageArea());
    EXPECT_GT(banner->y(), list->y());
}

} // namespace
} // namespace velmo::test
