/*
 * Checks the rules of LinkImport without a view or a network: the scripted importer holds each
 * request until the test completes it, so the state before, during and after a download can be
 * looked at in turn. The fixture opens the link with an address already set, which lets several
 * tests begin with load(). Requests are numbered from 0 in the order they were made, and that
 * number picks the one to complete or to ask about.
 */
#include "EditorFixture.h"
#include "Screens/Editor/LinkImport.h"

namespace velmo::test {
namespace {

using namespace Qt::StringLiterals;
using app::DocumentImportError;
using app::LinkImport;

class LinkImportTest : public EditorFixture {
protected:
    LinkImportTest() {
        editDraft([](core::Session& draft) { draft.briefing = u"old briefing"_s; });
        link.open();
        link.setAddress(u"jobs.example.com/42"_s);
    }

    LinkImport link{*model, importer};
};

TEST_F(LinkImportTest, EachOpeningStartsWithAnEmptyAddress) {
    link.close();
    link.open();
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(link.address(), QString());
    EXPECT_FALSE(link.canImport());
}

TEST_F(LinkImportTest, ImportNeedsMoreThanSpacesAndTabsButLoadStillStartsForAnyAddress) {
    for (const QString& blank : {QString(), u"   "_s, u"\t \t"_s}) {
        link.setAddress(blank);
        EXPECT_FALSE(link.canImport()) << '"' << blank.toStdString() << '"';
    }
    // Spaces around a real address do not block the import.
    link.setAddress(u"  example.com "_s);
    EXPECT_TRUE(link.canImport());

    // Return in the field submits even a blank address; the importer refuses it.
    link.setAddress(u"   "_s);
    link.load();
    ASSERT_EQ(importer.requestCount(), 1u);
    // The address goes to the importer as typed, without trimming.
    EXPECT_EQ(importer.what(0), u"   "_s);
    importer.complete(0, core::Unexpected{DocumentImportError::badAddress()});
    EXPECT_EQ(model->banner()->text, u"That does not look like a web address."_s);
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(link.isOpen());
    EXPECT_FALSE(link.isLoading());
}

TEST_F(LinkImportTest, OneDownloadAtATime) {
    link.load();
    EXPECT_TRUE(link.isLoading());
    EXPECT_FALSE(link.canImport());
    // The first request is still waiting, so both calls are ignored rather than queued or
    // restarted.
    link.load();
    link.load();
    EXPECT_EQ(importer.requestCount(), 1u);

    importer.complete(
        0, core::Unexpected{DocumentImportError::download(u"the site answered with status 404"_s)});
    EXPECT_FALSE(link.isLoading());
    EXPECT_TRUE(link.canImport());
    // A failure frees the link, so trying again makes a second request.
    link.load();
    EXPECT_EQ(importer.requestCount(), 2u);
}

TEST_F(LinkImportTest, APageFillsTheBriefingCutToItsLimitAndClosesTheSheet) {
    link.load();
    // One character over the limit, so exactly one is cut.
    importer.complete(0, repeated(u"x"_s, 10001));
    EXPECT_EQ(model->draft().briefing, repeated(u"x"_s, 10000));
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.isLoading());
    EXPECT_EQ(model->banner()->text, u"Imported the page text"_s);
    EXPECT_FALSE(model->banner()->isError);
}

TEST_F(LinkImportTest, AFailedDownloadKeepsTheSheetOpenWithTheAddress) {
    link.load();
    importer.complete(
        0, core::Unexpected{DocumentImportError::download(u"the site answered with status 404"_s)});
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(link.address(), u"jobs.example.com/42"_s);
    EXPECT_EQ(model->draft().briefing, u"old briefing"_s);
    EXPECT_EQ(model->banner()->text, u"The page could not be loaded: the site answered with status 404"_s);
    EXPECT_TRUE(model->banner()->isError);
}

TEST_F(LinkImportTest, APageThatArrivesLateNeverTouchesTheDraft) {
    const core::Session stored = storedSession(u"stored"_s);
    struct Case {
        const char* when;
        std::function<void()> leave;
        QString briefing;
    };
    // The rows share one model and run in order: the first expects the briefing the constructor
    // set, which the later rows replace with another draft.
    const std::vector<Case> table = {
        {"the sheet was cancelled", [&] { link.close(); }, u"old briefing"_s},
        {"another session was opened", [&] { model->beginEditing(stored); }, stored.briefing},
        {"a new session was begun", [&] { model->beginNewSession(core::SessionKind::meeting, QString()); },
         QString()},
        {"the editor was cancelled", [&] { model->cancelEditing(); }, QString()},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& row = table[i];
        // Some rows leave the editor, so each round goes back to it first.
        model->setRoute(app::route::Editor{});
        link.open();
        link.setAddress(u"example.com"_s);
        link.load();
        // Each round makes one request, so the row number is also the request's index.
        ASSERT_EQ(importer.requestCount(), i + 1);
        row.leave();
        EXPECT_TRUE(importer.isCancelled(i)) << row.when;
        EXPECT_FALSE(link.isLoading()) << row.when;
        // complete() returns false because cancelling dropped the callback, so the late page has
        // nowhere to go.
        EXPECT_FALSE(importer.complete(i, u"late page"_s)) << row.when;
        EXPECT_EQ(model->draft().briefing, row.briefing) << row.when;
        EXPECT_EQ(model->banner(), std::nullopt) << row.when;
    }
}

TEST_F(LinkImportTest, TypingInTheSameDraftMeanwhileKeepsTheDownload) {
    link.load();
    // Editing a field keeps the same draft, unlike beginEditing() or beginNewSession(), so it does
    // not cancel the request.
    editDraft([](core::Session& draft) { draft.title = u"Typed meanwhile"_s; });
    EXPECT_TRUE(importer.complete(0, u"page"_s));
    EXPECT_EQ(model->draft().briefing, u"page"_s);
    EXPECT_EQ(model->draft().title, u"Typed meanwhile"_s);
}

} // namespace
} // namespace velmo::test
