/*
 * Runs the document importer against real files written to a temporary folder: PDF, Word, RTF,
 * HTML and plain text, both well formed and damaged. Most tests write a file, read it
 * synchronously through the helpers of the fixture and compare either the text or the exact error.
 * Others give the reader process tight limits or a different program, or watch through /proc that
 * it ends when an import is cancelled or the importer is destroyed. The last ones cover the
 * cleaning of text, the parsing of web addresses, and callbacks that arrive through the event
 * loop.
 */
#include "Runtime/EventLoopScheduler.h"
#include "Services/DocumentFileReader.h"
#include "Services/DocumentImporter.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <zip.h>

namespace velmo::app {
namespace {

using Kind = DocumentImportError::Kind;

// The cancel flag for reads that are meant to run to their end; as a constant of the whole program
// it outlives any of them.
const std::atomic<bool> notCancelled = false;

// The reader process built beside the program.
DocumentReaderProcess::Options reader() {
    // Only the program is given, so the other options keep their defaults; tests that need tighter
    // limits change them on the returned copy.
    return {QStringLiteral(VELMO_READER_PROGRAM)};
}

// A PDF of one page whose content is one small deflated stream drawn `repeats` times, each time
// inflating to a mebibyte of path operators: little to read, long to parse.
QByteArray inflatingPDF(int repeats) {
    // The operator line is 16 bytes long, so 65,536 copies make exactly 1,048,576 bytes.
    QByteArray content;
    while (content.size() < 1024 * 1024) {
        content += "0 0 m 10 10 l S\n";
    }
    // qCompress puts the length in four bytes before the zlib stream.
    const QByteArray packed = qCompress(content, 9).mid(4);
    // A page may list several content streams, which are read one after the other. Naming object 4
    // again and again costs six bytes each time, while 1000 repeats give about 1000 MiB to parse.
    QByteArray contents = "[";
    for (int i = 0; i < repeats; ++i) {
        contents += "4 0 R ";
    }
    contents += "]";
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + contents + " >>",
        "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
            "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref = "xref\n0 5\n0000000000 65535 f \n";
    // Each offset in the table is the size of the file just before its object is appended, so the
    // entry has to be written first. The header is 9 bytes long, which makes the first entry
    // 0000000009. Entries are exactly 20 bytes, as the format requires, and i + 1 is the object
    // number because object 0 is the free entry already in the table.
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table follows the last object directly, so the size reached here is the offset that
    // startxref has to give.
    const qsizetype start = pdf.size();
    return pdf + xref + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(start) +
           "\n%%EOF\n";
}

// How many reader processes this process has, running or not yet waited for.
int readerProcesses() {
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // Entries that are not processes have no such file, and a process can end between the
        // listing and the opening; both are passed over.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state parent ...", the name cut to 15 bytes.
        const QByteArray line = stat.readAll();
        // Splitting starts after the last parenthesis, because the name itself may hold spaces or
        // parentheses. From "42 (name) S 7 ..." remain "S 7 ...", so field 0 is the state and
        // field 1 the parent. The bool added below counts as 0 or 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        count += line.contains("(talkzaffo-reade)") && fields.value(1) == self;
    }
    return count;
}

// Gives each test its own temporary folder, helpers that write documents into it, and helpers that
// read them back and compare the result.
class DocumentImporterTest : public testing::Test {
protected:
    // Replaces a file of the same name, so a test can reuse one. The file is closed on return,
    // which puts the bytes on disk before a reader opens it.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A PDF of the given pages, each a list of lines, written by Qt.
    QString pdf(const QString& name, const std::vector<QStringList>& pages) {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        // The page size has to be set before the painter begins, since a later change would not
        // affect the page already started.
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(12);
        painter.setFont(font);
        for (std::size_t page = 0; page < pages.size(); ++page) {
            // The writer starts with its first page open; a newPage() there would put an empty
            // page in front.
            if (page > 0) {
                writer.newPage();
            }
            int y = 800;
            for (const QString& line : pages[page]) {
                painter.drawText(400, y, line);
                // At the writer's default of 1200 units to the inch, 400 units are 24 points,
                // twice the font size, so the lines stay clearly apart.
                y += 400;
            }
        }
        return path;
    }

    // A zip archive of the given parts, deflated quickly.
    QString zip(const QString& name, const std::map<std::string, QByteArray>& parts) {
        const QString path = dir.filePath(name);
        int error = 0;
        zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [part, bytes] : parts) {
            // The final 0 keeps ownership of the bytes with the caller. libzip does not copy them
            // and reads them only in zip_close(), so parts has to live until then, which it does
            // as the caller's argument.
            zip_source_t* source =
                zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            const zip_int64_t index = zip_file_add(archive, part.c_str(), source, ZIP_FL_OVERWRITE);
            EXPECT_GE(index, 0);
            // Level 1 is the fastest deflate, which matters for the parts of many mebibytes that
            // some tests pack.
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        }
        // The archive is written here and not before, so most failures of packing show up in this
        // result.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // Wraps the paragraphs in the root and body elements and declares the w: prefix that they use.
    static QByteArray wordDocument(const QByteArray& body) {
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
               body + "</w:body></w:document>";
    }

    QString docx(const QString& name, const QByteArray& body) {
        return zip(name, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", wordDocument(body)}});
    }

    // Blocks until the result is there, with the default limits and no cancelling, so tests can
    // compare it directly.
    static DocumentImporter::Result read(const QString& path) {
        return DocumentImporter::readFile(path, reader(), notCancelled);
    }

    // ASSERT leaves only this helper, which is enough to keep the dereference below from touching
    // a result that holds an error; the calling test goes on.
    static void expectText(const DocumentImporter::Result& result, const QString& text) {
        ASSERT_TRUE(result.hasValue()) << result.error().description().toStdString();
        EXPECT_EQ(*result, text);
    }

    // The message after ASSERT_FALSE is evaluated only when the check fails, which is just when
    // there is a text to print.
    static void expectError(const DocumentImporter::Result& result, const DocumentImportError& error) {
        ASSERT_FALSE(result.hasValue()) << result->toStdString();
        EXPECT_EQ(result.error(), error) << result.error().description().toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(DocumentImporterTest, ReadsTheTextOfAPDFWrittenByQt) {
    const QString path = pdf(QStringLiteral("notes.pdf"),
                             {{QStringLiteral("Senior engineer résumé"), QStringLiteral("Ten years of C++")},
                              {QStringLiteral("Second page")}});
    // Lines are joined by a line break and pages by a blank line.
    expectText(read(path), QStringLiteral("Senior engineer résumé\nTen years of C++\n\nSecond page"));
}

TEST_F(DocumentImporterTest, APDFWithoutTextIsEmptyAndADamagedOneUnreadable) {
    expectError(read(pdf(QStringLiteral("blank.pdf"), {{}})),
                DocumentImportError::empty(QStringLiteral("blank.pdf")));
    // The header alone marks it as a PDF; with no objects behind it the result is unreadable, not
    // empty.
    expectError(read(write(QStringLiteral("broken.pdf"), "%PDF-1.4\nnot really a PDF")),
                DocumentImportError::unreadable(QStringLiteral("broken.pdf")));
}

TEST_F(DocumentImporterTest, ReadsAWordDocumentsParagraphsBreaksAndTables) {
    const QByteArray body =
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
        R"(<w:r><w:t>Objective:</w:t></w:r><w:r><w:tab/><w:t xml:space="preserve">lead &amp; build</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>First line</w:t><w:br/><w:t>second line</w:t></w:r></w:p>)"
        R"(<w:p><w:del><w:r><w:delText>removed words</w:delText></w:r></w:del><w:r><w:t>kept</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Skill</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Level</w:t></w:r></w:p></w:tc></w:tr>)"
        R"(<w:tr><w:tc><w:p><w:r><w:t>Go</w:t></w:r></w:p><w:p><w:r><w:t>and Rust</w:t></w:r></w:p></w:tc>)"
        R"(<w:tc><w:p><w:r><w:t>Expert</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:r><w:instrText>PAGE</w:instrText><w:t>After the table</w:t></w:r></w:p>)";
    // A tab element counts inside a run but not among the tab stops of the paragraph properties.
    // Deleted text and field instructions are left out. In the table, cells are joined by tabs,
    // rows by line breaks, and the paragraphs within one cell by a space, hence "Go and Rust".
    expectText(read(docx(QStringLiteral("cv.docx"), body)),
               QStringLiteral("Objective:\tlead & build\nFirst line\nsecond line\nkept\nSkill\tLevel\nGo and "
                              "Rust\tExpert\nAfter the table"));
}

TEST_F(DocumentImporterTest, RefusesWordDocumentsThatUnpackToTooMuch) {
    // Packed a thousandfold: a zip bomb well below the size limit.
    const QByteArray bomb =
        wordDocument("<w:p><w:r><w:t>" + QByteArray(20 * 1024 * 1024, ' ') + "x</w:t></w:r></w:p>");
    // Ordinary text, lightly packed, but larger than a part may be.
    QByteArray words;
    // A fixed seed gives the same words, and so the same packed size, on every run.
    QRandomGenerator random(7);
    const char* vocabulary[] = {"team ",     "project ", "delivery ", "quality ",
                                "customer ", "plan ",    "code ",     "review "};
    while (words.size() < ImportLimits::maximumPartBytes + 1024) {
        words.append(vocabulary[random.bounded(8)]);
    }
    const QByteArray large = wordDocument("<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>");
    for (const auto& [name, xml] :
         {std::pair{QStringLiteral("bomb.docx"), bomb}, std::pair{QStringLiteral("large.docx"), large}}) {
        const QString path = zip(name, {{"word/document.xml", xml}});
        // The packed file must stay under the limit for files, or the refusal could come from that
        // check instead of the one on unpacked size.
        ASSERT_LT(QFileInfo(path).size(), ImportLimits::maximumFileBytes) << name.toStdString();
        expectError(read(path), DocumentImportError::unpacksTooLarge(name));
    }
}

TEST_F(DocumentImporterTest, BrokenWordDocumentsAreUnreadable) {
    const std::pair<const char*, QString> cases[] = {
        {"not a zip", write(QStringLiteral("a.docx"), "PK\x03\x04 truncated")},
        {"no body part", zip(QStringLiteral("b.docx"), {{"word/other.xml", "<x/>"}})},
        {"broken XML", zip(QStringLiteral("c.docx"), {{"word/document.xml", "<w:document><w:body>"}})},
    };
    for (const auto& [what, path] : cases) {
        const auto result = read(path);
        ASSERT_FALSE(result.hasValue()) << what;
        // Only the kind is compared, because the file name in the error differs from case to case.
        EXPECT_EQ(result.error().kind, Kind::unreadable) << what;
    }
}

TEST_F(DocumentImporterTest, ReadsRTFFilesAndRefusesDeepNesting) {
    // The font table yields no text, four paragraph ends shrink to one blank line, and the byte 85
    // becomes an ellipsis, as in Windows-1252.
    expectText(read(write(QStringLiteral("letter.rtf"),
                          R"({\rtf1\ansi{\fonttbl\f0 Times;}Dear team,\par\par\par\par Thanks\'85})")),
               QStringLiteral("Dear team,\n\nThanks\u2026"));
    // The braces balance, so it is the depth of 100,000 groups that has to be refused and not a
    // missing end.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100'000, '{') + QByteArray(100'000, '}') + "}";
    expectError(read(write(QStringLiteral("deep.rtf"), deep)),
                DocumentImportError::nestedTooDeeply(QStringLiteral("deep.rtf")));
}

TEST_F(DocumentImporterTest, DecodesTextInItsEncoding) {
    const QString text = QStringLiteral("Café résumé – naïve");
    const auto utf16 = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        // encode() returns a lazy object that refers to the encoder, so it is turned into bytes
        // before the encoder goes out of scope.
        return QByteArray(encoder.encode(text));
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"utf8", text.toUtf8()},
        {"utf8 with a byte-order mark", "\xef\xbb\xbf" + text.toUtf8()},
        {"utf16 little-endian", utf16(QStringConverter::Utf16LE)},
        {"utf16 big-endian", utf16(QStringConverter::Utf16BE)},
    };
    for (const auto& [encoding, bytes] : cases) {
        expectText(read(write(QStringLiteral("notes.txt"), bytes)), text);
    }
    // Halves of surrogate pairs, alone or out of order, are not characters; a whole pair is kept.
    const QByteArray halves("\xff\xfe"
                            "a\0"
                            "\x3d\xd8"
                            "b\0"
                            "\x00\xde"
                            "\x3d\xd8\x00\xde"
                            "\x00\xde\x3d\xd8",
                            18);
    // After the byte-order mark the units are a, D83D, b, DE00, D83D DE00, DE00, D83D. Only the
    // fifth and sixth form a pair, U+1F600; each of the other four halves becomes U+FFFD. The
    // length 18 is passed because the bytes contain zeros, which would otherwise end the string
    // early.
    expectText(read(write(QStringLiteral("halves.txt"), halves)),
               QStringLiteral("a\uFFFDb\uFFFD\U0001F600\uFFFD\uFFFD"));
    // Not valid UTF-8, no byte-order mark: Latin-1 (without the dash, which Latin-1 lacks).
    expectText(read(write(QStringLiteral("old.md"), QStringLiteral("Café naïve").toLatin1())),
               QStringLiteral("Café naïve"));
}

TEST_F(DocumentImporterTest, ReadsHTMLFilesOnlyAsUTF8) {
    expectText(
        read(write(QStringLiteral("page.html"), "<html><head><title>T</title><script>x()</script></head>"
                                                "<body><h1>Role</h1><p>Build &amp; ship</p></body></html>")),
        QStringLiteral("Role\n\nBuild & ship"));
    // The lone byte e9 is not valid UTF-8. A text file would fall back to Latin-1 here, an HTML
    // file is refused.
    expectError(read(write(QStringLiteral("latin.htm"), "<p>caf\xe9</p>")),
                DocumentImportError::unreadable(QStringLiteral("latin.htm")));
}

TEST_F(DocumentImporterTest, FormatsAreChosenByExtensionThenByContent) {
    const std::pair<QString, QByteArray> readable[] = {
        {QStringLiteral("NOTES.TXT"), "upper-case extension"},
        {QStringLiteral("brief.rtf.bak"), R"({\rtf1 rtf without its extension})"},
        {QStringLiteral("page"), R"({\rtf1 rtf without any extension})"},
    };
    for (const auto& [name, bytes] : readable) {
        EXPECT_TRUE(read(write(name, bytes)).hasValue()) << name.toStdString();
    }
    // The length is given because the first byte is zero and would otherwise make the content
    // empty.
    expectError(read(write(QStringLiteral("data.bin"), QByteArray("\x00\x01\x02", 3))),
                DocumentImportError::unreadable(QStringLiteral("data.bin")));
    // Files the importer cannot read here say which it can.
    for (const QString& name : {QStringLiteral("old.doc"), QStringLiteral("Notes.rtfd")}) {
        const auto result = read(write(name, "\xd0\xcf\x11\xe0"));
        expectError(result, DocumentImportError::unsupportedFormat(name));
        EXPECT_TRUE(result.error().description().contains(
            QStringLiteral("PDF, Word (.docx), RTF, Markdown, HTML or text")));
    }
}

TEST_F(DocumentImporterTest, MissingEmptyAndOversizedFiles) {
    expectError(read(dir.filePath(QStringLiteral("missing.txt"))),
                DocumentImportError::unreadable(QStringLiteral("missing.txt")));
    // A folder exists but is no document, so it gets the same error as a missing file, under its
    // own name.
    expectError(read(dir.path()), DocumentImportError::unreadable(QFileInfo(dir.path()).fileName()));
    // Nothing is left of white space once it is cleaned, so the file counts as empty although it
    // has bytes.
    expectError(read(write(QStringLiteral("blank.txt"), " \r\n\t\n")),
                DocumentImportError::empty(QStringLiteral("blank.txt")));

    const QString big = write(QStringLiteral("big.txt"), "a");
    QFile file(big);
    // Extends the one-byte file to one byte over the limit without having to build that much
    // content in memory.
    ASSERT_TRUE(file.resize(ImportLimits::maximumFileBytes + 1));
    const auto result = read(big);
    expectError(result, DocumentImportError::fileTooLarge(QStringLiteral("big.txt")));
    EXPECT_EQ(result.error().description(),
              QStringLiteral("\"big.txt\" is larger than 25 MB. Try a smaller file."));
}

TEST_F(DocumentImporterTest, AFileThatChangesWhileItIsReadIsReportedNotTakenInPart) {
    const QByteArray text(64 * 1024, 'a');
    const std::pair<const char*, std::function<void(QFile&)>> changes[] = {
        {"shrinks", [](QFile& file) { file.resize(5); }},
        {"grows",
         [](QFile& file) {
             file.seek(file.size());
             file.write("more");
         }},
    };
    for (const auto& [what, change] : changes) {
        const QString path = write(QStringLiteral("notes.txt"), text);
        // The reader is made before the change and read after it, so what it compares with has to
        // be noted on construction. The variable hides the function reader() inside this test.
        DocumentFileReader reader(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        change(file);
        // Closing flushes what QFile has buffered; until then the added bytes might not be in the
        // file.
        file.close();
        const auto bytes = reader.read(notCancelled);
        ASSERT_FALSE(bytes.hasValue()) << what << ": " << bytes->size() << " bytes";
        EXPECT_EQ(bytes.error(), DocumentFileReader::Failure::changed) << what;
    }
    // The same steps without a change have to give the whole text, which shows that the failures
    // above come from the change.
    const QString path = write(QStringLiteral("notes.txt"), text);
    DocumentFileReader reader(path);
    EXPECT_EQ(reader.read(notCancelled).value(), text);
    EXPECT_EQ(DocumentImportError::changedWhileRead(QStringLiteral("notes.txt")).description(),
              QStringLiteral("\"notes.txt\" changed while it was being read. Try again."));
}

TEST_F(DocumentImporterTest, AReaderThatRunsTooLongOrGivesTooMuchIsStopped) {
    auto quick = reader();
    // One second is far too short for about 1000 MiB of path operators, so the time limit is
    // reached and the test stays brief.
    quick.seconds = 1;
    const auto slow = DocumentImporter::readFile(write(QStringLiteral("inflating.pdf"), inflatingPDF(1000)),
                                                 quick, notCancelled);
    expectError(slow, DocumentImportError::takesTooLong(QStringLiteral("inflating.pdf")));
    EXPECT_EQ(slow.error().description(),
              QStringLiteral("\"inflating.pdf\" could not be read: it takes too long to read."));

    auto terse = reader();
    // The text "Dear team, thanks" has 17 characters, more than the 8 bytes allowed. Too much
    // output is reported like a document that unpacks to too much.
    terse.textBytes = 8;
    const QString letter = write(QStringLiteral("letter.rtf"), R"({\rtf1\ansi Dear team, thanks})");
    expectError(DocumentImporter::readFile(letter, terse, notCancelled),
                DocumentImportError::unpacksTooLarge(QStringLiteral("letter.rtf")));
}

TEST_F(DocumentImporterTest, AReaderThatFailsOrAnswersNonsenseLeavesTheDocumentUnreadable) {
    const QString letter = write(QStringLiteral("letter.rtf"), R"({\rtf1\ansi Dear team})");
    // Missing; ends in failure; writes its argument back.
    for (const char* program : {"/nonexistent/talkzaffo-reader", "/bin/false", "/bin/echo"}) {
        DocumentReaderProcess::Options options = reader();
        options.program = QString::fromUtf8(program);
        // A program that cannot start, one that fails and one that succeeds with a meaningless
        // answer all end in the same error for the document.
        expectError(DocumentImporter::readFile(letter, options, notCancelled),
                    DocumentImportError::unreadable(QStringLiteral("letter.rtf")));
    }
}

TEST(DocumentImporterReaderTest, CancellingOrClosingEndsAReadInProgress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inflating.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(inflatingPDF(1000));
    file.close();

    for (const bool closing : {false, true}) {
        core::EventLoopScheduler mainThread;
        auto importer =
            std::make_unique<DocumentImporter>(mainThread, ImportLimits::webTimeoutSeconds, reader());
        bool reported = false;
        core::Timer handle = importer->text(path, [&](DocumentImporter::Result) { reported = true; });
        // Waits until the reader process is running; otherwise the import could be ended before it
        // began and the checks below would prove nothing.
        ASSERT_TRUE(test::waitUntil([] { return readerProcesses() == 1; })) << closing;
        if (closing) {
            // Destroying the importer has to end its process and wait for it before returning, so
            // the count is checked at once. The handle outlives the importer in this pass.
            importer.reset();
            EXPECT_EQ(readerProcesses(), 0);
        } else {
            handle.cancel();
            // Cancelling may return before the process is gone, so the count gets a limited time
            // to fall to zero.
            EXPECT_TRUE(test::waitUntil([] { return readerProcesses() == 0; }, 1000));
        }
        EXPECT_FALSE(reported) << closing;
    }
}

// Carriage returns become line feeds, white space at line ends goes, and a run of blank lines
// shrinks to one. Lines holding only spaces or tabs count as blank: "a \n \n\t\n \nb" is first
// trimmed to a, three empty lines and b, then becomes "a\n\nb". Spaces inside a line and its
// indent are kept.
TEST(DocumentImporterNormalizingTest, CleansLineEndsBlankLinesAndEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {"one\r\ntwo\rthree\n", "one\ntwo\nthree"},
        {"trailing  \t\nspaces \t", "trailing\nspaces"},
        {"a\n\n\n\n\n\nb", "a\n\nb"},
        {"a \n \n\t\n \nb", "a\n\nb"},
        {"  keeps  inner  and leading\n   indent", "keeps  inner  and leading\n   indent"},
        {"\r\n\r\n\r\n", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(DocumentImporter::normalized(QString::fromUtf8(input)), QString::fromUtf8(expected))
            << input;
    }
}

TEST(DocumentImporterWebAddressTest, AssumesHTTPSAndWantsAHostWithADot) {
    const std::pair<const char*, const char*> cases[] = {
        {"example.com/jobs/42", "https://example.com/jobs/42"},
        {"  \texample.com\n", "https://example.com"},
        {"HTTP://Example.com/Path", "http://example.com/Path"},
        {"https://careers.example.org?id=7", "https://careers.example.org?id=7"},
        // Begins with "http" yet has no scheme: still a host.
        {"httpbin.org/html", "https://httpbin.org/html"},
        {"127.0.0.1:8080/brief", "https://127.0.0.1:8080/brief"},
        {"localhost:8080", nullptr},
        {"intranet", nullptr},
        {"https://intranet/page", nullptr},
        {"ftp://files.example.com/cv.txt", nullptr},
        {"file:///etc/passwd", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const auto& [typed, expected] : cases) {
        const auto url = DocumentImporter::webAddress(QString::fromUtf8(typed));
        if (expected == nullptr) {
            // The message dereferences url only when the check has failed, which is when it holds
            // an address.
            EXPECT_FALSE(url) << typed << " gave " << url->toString().toStdString();
        } else {
            ASSERT_TRUE(url) << typed;
            EXPECT_EQ(url->toString(), QString::fromUtf8(expected)) << typed;
        }
    }
}

TEST(DocumentImporterWebAddressTest, ABadAddressIsReportedLaterWithItsSentence) {
    core::EventLoopScheduler mainThread;
    DocumentImporter importer(mainThread);
    std::optional<DocumentImporter::Result> result;
    core::Timer handle = importer.textFromWebAddress(
        QStringLiteral("intranet"), [&](DocumentImporter::Result r) { result = std::move(r); });
    // The callback must not run inside the call itself, even though the address can be refused at
    // once; it comes with the event loop, which waitUntil() lets run.
    EXPECT_FALSE(result);
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->hasValue());
    EXPECT_EQ(result->error().description(), QStringLiteral("That does not look like a web address."));
}

TEST(DocumentImporterAsyncTest, ReportsOnTheMainThreadAndNotAfterCancelling) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Background text");
    file.close();

    core::EventLoopScheduler mainThread;
    DocumentImporter importer(mainThread);
    std::optional<DocumentImporter::Result> result;
    bool cancelledReported = false;
    core::Timer cancelled = importer.text(path, [&](DocumentImporter::Result) { cancelledReported = true; });
    // Cancelled before the event loop has had a chance to deliver anything, so its callback must
    // stay silent.
    cancelled.cancel();
    core::Timer handle = importer.text(path, [&](DocumentImporter::Result r) { result = std::move(r); });
    EXPECT_FALSE(result);
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->hasValue());
    // The first star opens the optional, the second the result inside it.
    EXPECT_EQ(**result, QStringLiteral("Background text"));
    // Checked last, after the event loop has run long enough to deliver the second import.
    EXPECT_FALSE(cancelledReported);
}

} // namespace
} // namespace velmo::app
