/*
 * Checks how a CloudSpeechError turns a failed reply into text a user can read, and when a reply
 * counts as an error at all. Two limits apply one after the other: building the error from raw
 * bytes keeps the first 600 bytes, and describing it keeps the first 200 characters of the body.
 * The tests put the cut in awkward places, inside a UTF-8 sequence or among combining marks.
 */
#include "Net/CloudSpeechError.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

TEST(CloudSpeechError, Descriptions) {
    // A body of nothing but white space counts as empty, so the sentence ends after the status
    // with no colon.
    EXPECT_EQ(CloudSpeechError::http(502, QStringLiteral("   \n ")).description(),
              QStringLiteral("The speech service returned HTTP 502."));
    EXPECT_EQ(CloudSpeechError::http(400, QStringLiteral("  bad model \n")).description(),
              QStringLiteral("The speech service returned HTTP 400: bad model"));
    EXPECT_EQ(CloudSpeechError::network(QStringLiteral("Connection refused")).description(),
              QStringLiteral("Could not reach the speech service: Connection refused"));
    EXPECT_EQ(CloudSpeechError::missingKey().description(),
              QStringLiteral("There is no OpenRouter key on this computer."));
    EXPECT_EQ(CloudSpeechError::invalidResponse().description(),
              QStringLiteral("The speech service returned something unexpected."));
}

TEST(CloudSpeechError, AWebPageBodyIsDescribedByItsTitle) {
    // The heading repeats the title here, so a description that used all the text of the page
    // would show the words twice.
    EXPECT_EQ(CloudSpeechError::http(502, QStringLiteral("<html><head><title>502 Bad Gateway</title></head>"
                                                         "<body><h1>502 Bad Gateway</h1></body></html>"))
                  .description(),
              QStringLiteral("The speech service returned HTTP 502: 502 Bad Gateway"));
}

TEST(CloudSpeechError, HttpDescriptionKeepsTheFirst200Characters) {
    // The letter changes exactly at the limit, so a cut one place too late would let a b through.
    const QString body = QString(200, QLatin1Char('a')) + QString(700, QLatin1Char('b'));
    EXPECT_EQ(CloudSpeechError::http(500, body).description(),
              QStringLiteral("The speech service returned HTTP 500: ") + QString(200, QLatin1Char('a')));
    // Characters are user-perceived: a letter with a combining mark counts once.
    QString accented;
    for (int i = 0; i < 300; ++i) {
        accented += QStringLiteral("e\u0301");
    }
    // Each accented letter takes two UTF-16 units, so 200 characters make 400 units. A cut by
    // units would keep only 200.
    EXPECT_EQ(CloudSpeechError::http(500, accented).description().size(),
              QStringLiteral("The speech service returned HTTP 500: ").size() + 400);
}

TEST(CloudSpeechError, ReplyBodyExcerptIsTheFirst600BytesDecoded) {
    // Bytes 600 and 601 are the two halves of one letter. The cut falls between them, and the lone
    // first half decodes to U+FFFD.
    const QByteArray body = QByteArray(599, 'x') + "\xC3\xA9" + QByteArray(400, 'y');
    const CloudSpeechError error = CloudSpeechError::httpReply(500, body);
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.body, QString(599, QLatin1Char('x')) + QChar(0xFFFD));
    EXPECT_EQ(CloudSpeechError::httpReply(404, "gone"), CloudSpeechError::http(404, QStringLiteral("gone")));
}

TEST(CloudSpeechError, OnlyRepliesOutside200To299AreErrors) {
    // The cases sit on both sides of each border: 199 and 200, then 299 and 300.
    const struct {
        int status;
        bool isError;
    } cases[] = {{100, true}, {199, true}, {200, false}, {204, false}, {299, false},
                 {300, true}, {404, true}, {429, true},  {503, true}};
    // Longer than the 600 bytes kept, so the equality below also shows that fromReply shortens the
    // body as httpReply does.
    const QByteArray body = QByteArray(650, 'x');
    for (const auto& c : cases) {
        const auto error = CloudSpeechError::fromReply(HttpResponse{{c.status, {}}, body});
        if (c.isError) {
            EXPECT_EQ(error, CloudSpeechError::httpReply(c.status, body)) << c.status;
        } else {
            EXPECT_EQ(error, std::nullopt) << c.status;
        }
    }
}

} // namespace
} // namespace velmo::core
