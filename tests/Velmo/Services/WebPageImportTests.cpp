/*
 * Runs DocumentImporter's web import against a local HTTP server with scripted replies. A test
 * queues replies under paths, and the fixture then starts the import, waits for its callback and
 * hands back the text or the error. The tests cover reduction of HTML to text, the choice of
 * charset, statuses, redirects, and the limits on size and time. Replies have to be queued before
 * the import that requests them.
 */
#include "Runtime/EventLoopScheduler.h"
#include "Services/DocumentImporter.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace velmo::app {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;

// The location is sent as given, so a test can pass a full address, a path or a relative
// reference.
ScriptedReply redirectTo(const QByteArray& location, int status = 302) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", location);
    return reply;
}

class WebPageImportTest : public testing::Test {
protected:
    // In seconds. The slow page test spells this value out in its expected message, so the two
    // have to change together.
    static constexpr double timeout = 2;

    // Turns the callback into a return value. The callback writes to a local variable by
    // reference, so the handle is kept for the whole wait. The 30000 ms allowed here are far
    // longer than the importer's own 2 seconds, so a time-out normally arrives as the importer's
    // error and not as a failed wait.
    DocumentImporter::Result importAddress(const QString& address) {
        std::optional<DocumentImporter::Result> result;
        core::Timer handle =
            importer.textFromWebAddress(address, [&](DocumentImporter::Result r) { result = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 30000)) << address.toStdString();
        // Without a report the caller still gets an error value, so no test dereferences an empty
        // optional.
        return result ? std::move(*result)
                      : core::Unexpected{DocumentImportError::download(QStringLiteral("no report"))};
    }
    DocumentImporter::Result import(const char* path) {
        return importAddress(server.url(QString::fromLatin1(path)).toString());
    }

    // Returns void because ASSERT_FALSE needs that. A failed assertion leaves only this helper,
    // and the calling test goes on.
    static void expectError(const DocumentImporter::Result& result, const DocumentImportError& error) {
        ASSERT_FALSE(result.hasValue()) << result->toStdString();
        EXPECT_EQ(result.error(), error) << result.error().description().toStdString();
    }

    TestHttpServer server;
    // Declared before the importer, which is constructed with it; members are destroyed in reverse
    // order, so the importer goes first.
    core::EventLoopScheduler mainThread;
    DocumentImporter importer{mainThread, timeout};
};

TEST_F(WebPageImportTest, FetchesThePageAsHTMLAndReducesItToText) {
    server.enqueue("/job",
                   ScriptedReply::text(200,
                                       "<html><head><style>p{}</style></head><body><h1>Backend engineer</h1>"
                                       "<p>Build   APIs</p>\r\n\r\n\r\n<p>Ship &amp; run</p></body></html>",
                                       "text/html"));
    const auto result = import("/job");
    ASSERT_TRUE(result.hasValue()) << result.error().description().toStdString();
    // The style's content is gone, runs of spaces shrink to one, the entity is decoded, and the
    // many line breaks between the paragraphs become a single blank line.
    EXPECT_EQ(*result, QStringLiteral("Backend engineer\n\nBuild APIs\n\nShip & run"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].header("Accept"), "text/html,application/xhtml+xml");
}

TEST_F(WebPageImportTest, APageWithoutTextIsEmptyNamingItsHost) {
    server.enqueue("/scripts",
                   ScriptedReply::text(200, "<script>var a = 1;</script><style>b{}</style>", "text/html"));
    // The error names the host alone, without the server's port or the path.
    expectError(import("/scripts"), DocumentImportError::empty(QStringLiteral("127.0.0.1")));
}

TEST_F(WebPageImportTest, DecodesTheCharsetOfTheHeadersOrTheMetaTag) {
    struct Case {
        const char* name;
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // The order of precedence is a known charset in the header, then a known one in the meta tag,
    // then UTF-8. Byte E9 is "é" in windows-1252 and ISO-8859-1 but is malformed in UTF-8 when a
    // space follows, so there it becomes U+FFFD and the rest of the text survives. When adding
    // cases, follow a hex escape with a character that is not a hex digit, or the compiler reads
    // it as part of the escape.
    const Case cases[] = {
        {"header", "text/html; charset=windows-1252", "<p>\x93quoted\x94 caf\xe9</p>",
         QStringLiteral("“quoted” café")},
        {"quoted header", "text/html; charset=\"ISO-8859-1\"", "<p>caf\xe9</p>", QStringLiteral("café")},
        {"meta charset", "text/html", "<meta charset=\"windows-1252\"><p>caf\xe9 \x80</p>",
         QStringLiteral("café €")},
        {"meta http-equiv", "text/html",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><p>na\xefve</p>",
         QStringLiteral("naïve")},
        {"header over meta", "text/html; charset=utf-8", "<meta charset=\"windows-1252\"><p>caf\xc3\xa9</p>",
         QStringLiteral("café")},
        {"unknown header charset falls to meta", "text/html; charset=klingon",
         "<meta charset=\"windows-1252\"><p>caf\xe9</p>", QStringLiteral("café")},
        {"unknown charsets fall to UTF-8", "text/html; charset=klingon",
         "<meta charset=\"nonsense\"><p>caf\xc3\xa9</p>", QStringLiteral("café")},
        {"wrong charset claim keeps going", "text/html; charset=utf-8", "<p>caf\xe9 ok</p>",
         QStringLiteral("caf\ufffd ok")},
        {"no charset, invalid UTF-8", "text/html", "<p>a\xff\xfe b</p>", QStringLiteral("a\ufffd\ufffd b")},
    };
    for (const Case& c : cases) {
        server.enqueue("/page", ScriptedReply::text(200, c.body, c.contentType));
        const auto result = import("/page");
        ASSERT_TRUE(result.hasValue()) << c.name;
        EXPECT_EQ(*result, c.text) << c.name;
    }
}

TEST_F(WebPageImportTest, StatusesOutsideSuccessFail) {
    // 304 belongs to the redirect range but carries no Location here; it has to fail like the
    // others, and the body sent with it must not be taken as the page.
    for (const int status : {404, 500, 304}) {
        server.enqueue("/gone", ScriptedReply::text(status, "<p>Not here</p>", "text/html"));
        expectError(import("/gone"),
                    DocumentImportError::download(QStringLiteral("the site answered with status ") +
                                                  QString::number(status)));
    }
}

TEST_F(WebPageImportTest, FollowsAtMostFiveRedirectsWithinTheWeb) {
    // Five hops, one of them relative, then the page.
    server.enqueue("/r0", redirectTo(server.url(QStringLiteral("/r1")).toEncoded()));
    server.enqueue("/r1", redirectTo("/r2", 301));
    server.enqueue("/r2", redirectTo(server.url(QStringLiteral("/r3")).toEncoded(), 307));
    // Resolved against /r3, "r4" becomes /r4. The hops also use five different redirect statuses:
    // 302, 301, 307, 303 and 308.
    server.enqueue("/r3", redirectTo("r4", 303));
    server.enqueue("/r4", redirectTo(server.url(QStringLiteral("/page")).toEncoded(), 308));
    server.enqueue("/page", ScriptedReply::text(200, "<p>Arrived</p>", "text/html"));
    const auto followed = import("/r0");
    ASSERT_TRUE(followed.hasValue()) << followed.error().description().toStdString();
    EXPECT_EQ(*followed, QStringLiteral("Arrived"));

    // Six hops are one too many.
    for (int hop = 0; hop < 6; ++hop) {
        // /loop0 to /loop5 each point to the next number, which makes six redirects.
        server.enqueue("/loop" + QByteArray::number(hop), redirectTo("/loop" + QByteArray::number(hop + 1)));
    }
    // A real page waits at the end, so the import can fail only because of the number of hops and
    // not because of a missing reply.
    server.enqueue("/loop6", ScriptedReply::text(200, "<p>Too far</p>", "text/html"));
    expectError(import("/loop0"), DocumentImportError::tooManyRedirects());
}

TEST_F(WebPageImportTest, RefusesRedirectsAwayFromTheWeb) {
    for (const QByteArray& target :
         {QByteArray("file:///etc/passwd"), QByteArray("ftp://127.0.0.1/secret.txt"),
          QByteArray("data:text/html,<p>inline</p>")}) {
        // The three targets differ in scheme (a local file, FTP, inline data) but must give the
        // same error.
        server.enqueue("/away", redirectTo(target));
        expectError(import("/away"), DocumentImportError::unsafeRedirect());
    }
    // Only the start of the message is fixed here; the wording after it may change.
    EXPECT_TRUE(DocumentImportError::unsafeRedirect().description().startsWith(
        QStringLiteral("The page could not be loaded: ")));
}

TEST_F(WebPageImportTest, RefusesHugeBodiesAnnouncedOrNot) {
    // The tags add 7 bytes to a filling that already equals the limit, so the body is just over
    // it.
    const QByteArray huge = "<p>" + QByteArray(ImportLimits::maximumPageBytes, 'a') + "</p>";
    server.enqueue("/announced", ScriptedReply::text(200, huge, "text/html"));
    expectError(import("/announced"), DocumentImportError::pageTooLarge());

    ScriptedReply chunked;
    chunked.headers.emplace_back("Content-Type", "text/html");
    // Twelve pieces of 512 KiB make 6 MiB, sent bit by bit, so the excess shows only while the
    // body is being read. The total has to stay above maximumPageBytes for this test to mean
    // anything.
    for (int piece = 0; piece < 12; ++piece) {
        chunked.chunks.push_back({QByteArray(512 * 1024, 'b'), 0});
    }
    server.enqueue("/chunked", chunked);
    expectError(import("/chunked"), DocumentImportError::pageTooLarge());
}

TEST_F(WebPageImportTest, ASlowPageTimesOutWithinTheLimit) {
    ScriptedReply slow;
    slow.headers.emplace_back("Content-Type", "text/html");
    // A byte every half second, for longer than the whole time-out.
    for (int piece = 0; piece < 20; ++piece) {
        // Twenty pieces at 500 ms take about 10 seconds against a limit of 2. Data keeps trickling
        // in, so a time-out that restarts with each byte would not fire; the limit has to cover
        // the whole load.
        slow.chunks.push_back({"<", 500});
    }
    server.enqueue("/slow", slow);
    expectError(import("/slow"),
                DocumentImportError::download(QStringLiteral("it did not load within 2 seconds.")));
}

TEST_F(WebPageImportTest, AnUnreachableSiteFailsWithTheNetworksReason) {
    QTcpServer closed;
    // Listening without a port number lets the system choose a free one. Once the socket is closed
    // nothing answers there, so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto result = importAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().kind, DocumentImportError::Kind::download);
    // The text comes from the network layer, so the test asks only that there is one.
    EXPECT_FALSE(result.error().detail.isEmpty());
}

} // namespace
} // namespace velmo::app
