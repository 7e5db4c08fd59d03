/*
 * Follows an export from the database to the disk. A session and one segment are saved in an
 * in-memory database, and StoredSessionExport then renders the session, which brings in the stored
 * segment. Saving is a separate static step that takes finished text and a path.
 */
#include "Export/StoredSessionExport.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

TEST(StoredSessionExportTest, RendersTheStoredTranscriptAndSavesItWhole) {
    test::VirtualTime time;
    const auto database = Database::inMemory().value();
    Session session;
    session.id = u"s"_s;
    session.title = u"Pricing call"_s;
    session.createdAt = time.now();
    ASSERT_TRUE(database->saveSession(session));
    // The segment carries the session's id, which ties it to the session rendered below.
    ASSERT_TRUE(database->saveSegment({u"seg"_s, session.id, Speaker::them, u"What does it cost?"_s, 1, 2}));
    const StoredSessionExport exporter(database, time, QTimeZone::utc());

    const auto text = exporter.render(session, ExportFormat::plainText);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(u"What does it cost?"_s));
    EXPECT_TRUE(exporter.suggestedFileName(session, ExportFormat::plainText).startsWith(u"Pricing call"_s));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto path = folder.filePath(u"notes.txt"_s);
    // Letters outside ASCII show that the file is written as UTF-8.
    ASSERT_TRUE(StoredSessionExport::save(path, u"Grüße"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"Grüße"_s);

    // A missing folder is an error with a message to show, and save does not create the folder.
    const auto refused = StoredSessionExport::save(folder.filePath(u"missing/notes.txt"_s), u"text"_s);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_FALSE(QDir(folder.filePath(u"missing"_s)).exists());
}

} // namespace
