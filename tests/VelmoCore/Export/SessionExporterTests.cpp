/*
 * Renders the fixture sessions through SessionExporter as Markdown, plain text and JSON and
 * compares the results with golden files, then checks single rules on small variations of the same
 * sessions. Markdown and plain text take a time zone and a clock, which SessionExporterTest
 * supplies with fixed values, so the output does not depend on the machine or the moment. JSON
 * takes neither and can fail, so it returns a result that has to be unwrapped. File names,
 * durations and the ExportFormat names are checked apart from the fixture class.
 */
#include "Export/SessionExporter.h"
#include "SessionExporterFixtures.h"
#include "support/VirtualTime.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velmo;
using namespace velmo::core;

namespace {

QString golden(const char* name) {
    // The data directory is a string literal defined by the build and joined to the path at
    // compile time. If the file cannot be opened, the failure is recorded and the text is empty,
    // so the comparison fails too.
    QFile file(QStringLiteral(VELMO_TEST_DATA_DIR "/export/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

class SessionExporterTest : public ::testing::Test {
protected:
    // Well after the small session ended. A duration wrongly measured up to now would read
    // 27:46:39 instead of 1:02:05, so the golden files would catch it.
    test::VirtualTime clock{test::sessionStart + 99999};
    QTimeZone zone = test::exportTimeZone();
};

TEST_F(SessionExporterTest, SmallSessionMatchesGoldenFiles) {
    const auto fixture = test::smallSession();
    EXPECT_EQ(SessionExporter::markdown(fixture.session, fixture.segments, fixture.messages, zone, clock),
              golden("small-session.md"));
    EXPECT_EQ(SessionExporter::plainText(fixture.session, fixture.segments, fixture.messages, zone, clock),
              golden("small-session.txt"));
    const auto json = SessionExporter::json(fixture.session, fixture.segments, fixture.messages);
    ASSERT_TRUE(json.hasValue());
    EXPECT_EQ(*json, golden("small-session.json"));
}

TEST_F(SessionExporterTest, ExportDocumentPicksTheFormat) {
    const auto fixture = test::smallSession();
    const auto document = [&](ExportFormat format) {
        return SessionExporter::exportDocument(fixture.session, fixture.segments, fixture.messages, format,
                                               zone, clock);
    };
    // Compared with the same golden files as the direct calls, so the chosen format has to give
    // identical text.
    EXPECT_EQ(*document(ExportFormat::markdown), golden("small-session.md"));
    EXPECT_EQ(*document(ExportFormat::plainText), golden("small-session.txt"));
    EXPECT_EQ(*document(ExportFormat::json), golden("small-session.json"));
}

TEST_F(SessionExporterTest, UntitledSessionMatchesGoldenFiles) {
    const Session session = test::untitledSession();
    EXPECT_EQ(SessionExporter::markdown(session, {}, {}, zone, clock), golden("untitled-session.md"));
    EXPECT_EQ(SessionExporter::plainText(session, {}, {}, zone, clock), golden("untitled-session.txt"));
    const auto json = SessionExporter::json(session, {}, {});
    ASSERT_TRUE(json.hasValue());
    EXPECT_EQ(*json, golden("untitled-session.json"));
}

TEST_F(SessionExporterTest, MetadataFollowsTheSession) {
    Session session = test::untitledSession();
    session.role = QStringLiteral(" ");
    session.startedAt = test::sessionStart;
    // With a start and no end, the duration runs to the clock: 65.4 seconds round to 1:05. The
    // date reads 16:05 because 14:05 UTC is shown two hours east.
    clock.setWallClock(test::sessionStart + 65.4);
    // Running: measured up to now. The blank role still gets its line.
    EXPECT_TRUE(
        SessionExporter::plainText(session, {}, {}, zone, clock)
            .contains(QStringLiteral("Type: Sales call\nRole:  \nDate: 2026-03-02 16:05\nDuration: 1:05\n")));
    // An end before the start, as a clock set back can give, counts as zero and not as a negative
    // time.
    session.endedAt = test::sessionStart - 10;
    EXPECT_TRUE(SessionExporter::markdown(session, {}, {}, zone, clock)
                    .contains(QStringLiteral("- **Duration:** 0:00\n")));
}

TEST_F(SessionExporterTest, AnswersSectionFollowsTheNoSpeechLine) {
    const auto fixture = test::smallSession();
    // The segments are left out while the messages stay, so the answers have to follow directly on
    // the line that stands in for the transcript.
    const QString markdown = SessionExporter::markdown(fixture.session, {}, fixture.messages, zone, clock);
    EXPECT_TRUE(markdown.contains(QStringLiteral("_No speech was captured._\n\n## Answers\n\n### Answer")));
    QList<AIMessage> unfinished = fixture.messages;
    // The loop changes a copy, since QList detaches on write, and the fixture keeps its statuses.
    // With nothing but cancelled messages the heading has to go as well, not just the entries
    // under it.
    for (AIMessage& message : unfinished) {
        message.status = AIMessageStatus::cancelled;
    }
    EXPECT_FALSE(
        SessionExporter::markdown(fixture.session, {}, unfinished, zone, clock).contains(u"Answers"));
    EXPECT_FALSE(
        SessionExporter::plainText(fixture.session, {}, unfinished, zone, clock).contains(u"ANSWERS"));
}

TEST_F(SessionExporterTest, PlainTextUnderlineIsAtMostSixtyCharacters) {
    Session session = test::untitledSession();
    session.title = QString(75, u'x');
    EXPECT_TRUE(SessionExporter::plainText(session, {}, {}, zone, clock)
                    .startsWith(QString(75, u'x') + u'\n' + QString(60, u'=') + u'\n'));
    // Five UTF-16 units but three visible characters, since each accent joins the letter before
    // it. The underline counts the visible ones.
    session.title = QStringLiteral("e\u0301te\u0301");
    EXPECT_TRUE(SessionExporter::plainText(session, {}, {}, zone, clock)
                    .startsWith(session.title + QStringLiteral("\n===\n")));
}

TEST_F(SessionExporterTest, JsonReportsAnEncodingFailure) {
    Session session = test::untitledSession();
    // JSON has no form for NaN, so the writer's error has to come through with the path of the
    // field inside the exported document.
    session.createdAt = std::numeric_limits<double>::quiet_NaN();
    const auto json = SessionExporter::json(session, {}, {});
    ASSERT_FALSE(json.hasValue());
    EXPECT_EQ(json.error(), (JsonWriteError{JsonWriteError::Reason::nonFiniteNumber,
                                            QStringLiteral("/session/createdAt")}));
}

TEST(SessionExporter, SuggestsCleanFileNames) {
    struct Case {
        QString title;
        std::optional<double> startedAt;
        ExportFormat format;
        QString name;
    };
    const QString hundred = QString(100, u'a');
    // Forbidden and control characters turn into spaces, runs of spaces shrink to one, and a title
    // made of nothing else adds nothing before " - ". Titles are cut at 80 visible characters: 79
    // letters plus an accented e are kept whole, although that makes 81 UTF-16 units, and the z is
    // dropped. The date is the local one: "Late call" starts at 23:30 UTC on March 2, which is
    // 01:30 on March 3 in the export zone.
    const Case cases[] = {
        {QStringLiteral("Q3 review: plan/budget"), test::sessionStart, ExportFormat::markdown,
         QStringLiteral("Q3 review plan budget - 2026-03-02.md")},
        {QStringLiteral("/\\:?%*|\"<>"), test::sessionStart, ExportFormat::plainText,
         QStringLiteral(" - 2026-03-02.txt")},
        {QStringLiteral("a\tb\r\nc\u0001d\u007fe\u0085f\u009fg \u00a0 h"), test::sessionStart,
         ExportFormat::json, QStringLiteral("a b c d e f g h - 2026-03-02.json")},
        {hundred, test::sessionStart, ExportFormat::markdown,
         QString(80, u'a') + QStringLiteral(" - 2026-03-02.md")},
        {QString(79, u'a') + QStringLiteral("e\u0301z"), test::sessionStart, ExportFormat::markdown,
         QString(79, u'a') + QStringLiteral("e\u0301 - 2026-03-02.md")},
        {QStringLiteral("Late call"), 1772494200.0, ExportFormat::markdown,
         QStringLiteral("Late call - 2026-03-03.md")},
        {QStringLiteral("Never started"), std::nullopt, ExportFormat::markdown,
         QStringLiteral("Never started - 2026-02-27.md")},
    };
    for (const auto& c : cases) {
        Session session = test::untitledSession();
        session.title = c.title;
        // An empty start makes the name use createdAt, which the last case relies on for its date
        // of February 27.
        session.startedAt = c.startedAt;
        EXPECT_EQ(SessionExporter::suggestedFileName(session, c.format, test::exportTimeZone()), c.name)
            << c.title.toStdString();
    }
}

TEST(SessionExporter, FormatsDurations) {
    // Seconds are rounded before they are split into fields, so 59.5 becomes 60 and reads 1:00,
    // not 0:60. Hours appear from 3600 seconds on and do not wrap into days. Negative and NaN
    // input both read 0:00.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},           {0.5, "0:01"},     {0.49, "0:00"},         {65, "1:05"},
        {59.5, "1:00"},        {3599.4, "59:59"}, {3600, "1:00:00"},      {3725, "1:02:05"},
        {360000, "100:00:00"}, {-5, "0:00"},      {std::nan(""), "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(SessionExporter::formatDuration(seconds), QString::fromUtf8(text)) << seconds;
    }
}

TEST(ExportFormat, NamesTitlesAndExtensions) {
    // Pins the order of the formats as well as their number.
    EXPECT_EQ(allCases<ExportFormat>(),
              (std::array{ExportFormat::markdown, ExportFormat::plainText, ExportFormat::json}));
    const std::tuple<ExportFormat, const char*, const char*, const char*> cases[] = {
        {ExportFormat::markdown, "markdown", "Markdown", "md"},
        {ExportFormat::plainText, "plainText", "Plain text", "txt"},
        {ExportFormat::json, "json", "JSON", "json"},
    };
    for (const auto& [format, id, text, extension] : cases) {
        EXPECT_EQ(name(format), QString::fromUtf8(id));
        EXPECT_EQ(fromName<ExportFormat>(QString::fromUtf8(id)), format);
        EXPECT_EQ(title(format), QString::fromUtf8(text));
        EXPECT_EQ(fileExtension(format), QString::fromUtf8(extension));
    }
    // Lookup takes the exact identifier: neither the displayed title "Markdown" nor a shortened
    // name is accepted.
    EXPECT_EQ(fromName<ExportFormat>(u"Markdown"), std::nullopt);
    EXPECT_EQ(fromName<ExportFormat>(u"text"), std::nullopt);
}

} // namespace
