/*
 * Runs whole link imports, from the address in the editor's sheet through a real HTTP exchange to
 * the draft's briefing, the editor's text and the banner. A test queues replies on the local
 * server, calls load(), and waits on the event loop until LinkImport stops loading, since the
 * result arrives asynchronously. One server, importer and view serve a whole test, so the rounds
 * of the last test share a request count and a model.
 */
#include "Components/LimitedTextEdit.h"
#include "Components/PlaceholderTextEditor.h"
#include "EditorFixture.h"
#include "Runtime/EventLoopScheduler.h"
#include "Screens/Editor/DetailsStep.h"
#include "Screens/Editor/LinkImport.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Services/DocumentImporter.h"
#include "support/EventLoopWait.h"
#include "support/TestHttpServer.h"

namespace velmo::test {
namespace {

using namespace Qt::StringLiterals;

// The editor importing pages from a server on this machine through the real importer.
class EditorWebImportTest : public EditorFixture {
protected:
    EditorWebImportTest() {
        editDraft([](core::Session& draft) { draft.briefing = u"old briefing"_s; });
        view.show();
    }

    app::LinkImport& link() { return view.linkImport(); }

    void load(const char* path) {
        link().open();
        link().setAddress(server.url(QString::fromLatin1(path)).toString());
        link().load();
    }

    bool waitForTheImport() {
        return waitUntil([&] { return !link().isLoading(); }, 30000);
    }

    // The order matters: pages is built on mainThread and view on pages, so each is declared after
    // what it needs and destroyed before it.
    TestHttpServer server;
    core::EventLoopScheduler mainThread;
    app::DocumentImporter pages{mainThread, 5};
    app::SessionEditorView view{*model, settings, 0, chooser, pages};
};

TEST_F(EditorWebImportTest, APageFillsTheBriefingAsPlainTextCutToItsLimit) {
    // Five characters 2,400 times make 12,000, over the limit of 10,000 even before the heading is
    // added.
    const QByteArray words = QByteArray("word ").repeated(2400);
    server.enqueue("/job",
                   ScriptedReply::text(200,
                                       "<html><body><h1>&lt;b&gt;Lead&lt;/b&gt; <img src=\"x.png\"></h1>"
                                       "<p>" +
                                           words + "</p></body></html>",
                                       "text/html"));
    load("/job");
    ASSERT_TRUE(waitForTheImport());

    const QString briefing = model->draft().briefing;
    EXPECT_EQ(briefing.size(), 10000);
    // The escaped tags in the heading decode to visible characters and stay text, the image adds
    // nothing, and the paragraph starts after a blank line.
    EXPECT_TRUE(briefing.startsWith(u"<b>Lead</b>\n\nword word"_s)) << briefing.left(40).toStdString();
    EXPECT_EQ(view.details()->briefingEditor()->editor()->toPlainText(), briefing);
    EXPECT_FALSE(link().isOpen());
    EXPECT_EQ(model->banner()->text, u"Imported the page text"_s);
}

TEST_F(EditorWebImportTest, AMissingPageIsAnErrorAndTheBriefingStays) {
    server.enqueue("/gone", ScriptedReply::text(404, "not here"));
    load("/gone");
    ASSERT_TRUE(waitForTheImport());
    EXPECT_EQ(model->draft().briefing, u"old briefing"_s);
    EXPECT_TRUE(link().isOpen());
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->text, u"The page could not be loaded: the site answered with status 404"_s);
    EXPECT_TRUE(model->banner()->isError);
}

TEST_F(EditorWebImportTest, APageThatArrivesAfterTheSheetClosedOrTheDraftChangedIsDropped) {
    const core::Session other = storedSession(u"other"_s);
    const std::vector<std::pair<const char*, std::function<void()>>> table = {
        {"sheet closed", [&] { link().close(); }},
        {"other session opened", [&] { model->beginEditing(other); }},
    };
    for (const auto& [when, leave] : table) {
        // The banners of the round before are gone.
        time.advance(app::AppModel::errorBannerDuration);
        ScriptedReply slow = ScriptedReply::text(200, "<p>late page</p>", "text/html");
        slow.stallBeforeHead = true;
        server.enqueue("/slow", slow);
        server.enqueue("/next", ScriptedReply::text(200, "<p>next page</p>", "text/html"));
        // The server's count runs on from the round before, so the wait below compares against
        // this starting value.
        const std::size_t asked = server.requestCount();
        load("/slow");
        // Leaving before the request reaches the server would not test a download already under
        // way.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == asked + 1; }, 30000)) << when;
        leave();
        // Leaving ends the loading at once, while the server still holds its reply, and puts up no
        // banner.
        EXPECT_FALSE(link().isLoading()) << when;
        EXPECT_EQ(model->banner(), std::nullopt) << when;
        server.releaseStalled();

        // A page asked for afterwards is the one that arrives.
        load("/next");
        ASSERT_TRUE(waitForTheImport()) << when;
        EXPECT_EQ(model->draft().briefing, u"next page"_s) << when;
        EXPECT_EQ(model->banner()->text, u"Imported the page text"_s) << when;
        // The pages /slow and /next make two requests; the check is a lower bound.
        EXPECT_GE(server.requestCount(), asked + 2) << when;
    }
}

} // namespace
} // namespace velmo::test
