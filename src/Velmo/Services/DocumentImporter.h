#pragma once

#include "Runtime/Expected.h"
#include "Runtime/Timer.h"
#include "Services/DocumentFormat.h"
#include "Services/DocumentImportError.h"
#include "Services/DocumentImporting.h"
#include "Services/DocumentReaderProcess.h"
#include "Services/ImportLimits.h"
#include "Services/WebPageLoader.h"

#include <QString>
#include <QStringView>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// Turns a document (PDF, Word, RTF, Markdown, HTML or plain text) or a web page into clean plain
// text for a session's background or briefing. Files are chosen by their extension: Word 97
// documents and RTFD bundles cannot be read on Linux; an unknown extension is read by what the
// file begins with. Files over ImportLimits::maximumFileBytes, and files that change while they
// are read, are refused. PDF, Word and RTF documents are parsed in a reader process
// (DocumentReaderProcess), which bounds their time and memory.
//
// Threading: text() and textFromWebAddress() are called on the main thread and report there,
// never inside the call; reading, unpacking and parsing run on worker threads (and the reader
// process), the download on the main loop. Cancelling or dropping a handle drops the report and
// stops the work within 50 ms, killing the reader. Destroying the importer drops every report and
// waits for its workers, as briefly; `mainThread` must outlive it.
class DocumentImporter final : public DocumentImporting {
public:
    static inline const QString chooseFileMessage =
        QStringLiteral("Choose a PDF, Word, RTF, Markdown or text file");

    explicit DocumentImporter(
        core::Scheduler& mainThread, double webTimeoutSeconds = ImportLimits::webTimeoutSeconds,
        DocumentReaderProcess::Options reader = DocumentReaderProcess::Options::besideProgram());
    ~DocumentImporter() override;
    DocumentImporter(const DocumentImporter&) = delete;
    DocumentImporter& operator=(const DocumentImporter&) = delete;

    [[nodiscard]] core::Timer text(const QString& path, std::function<void(Result)> done) override;
    [[nodiscard]] core::Timer textFromWebAddress(const QString& typed,
                                                 std::function<void(Result)> done) override;

    // The chooser's filters: the readable documents, then every file.
    static QString fileFilter();

    // Reads a file on the calling thread, parsing in the reader process.
    static Result readFile(const QString& path, const DocumentReaderProcess::Options& reader,
                           const std::atomic<bool>& cancelled);
    using Parse =
        std::function<Result(DocumentFormat, const QByteArray&, const QString&, const std::atomic<bool>&)>;
    // Reads a file on the calling thread, its bytes parsed by `parse`.
    static Result readFile(const QString& path, const Parse& parse, const std::atomic<bool>& cancelled);
    // The normalised text of a plain text or HTML document's bytes; `name` is the file name for
    // errors. The program parses no other format itself (see DocumentReaderProcess::reads()).
    static Result parsed(DocumentFormat format, const QByteArray& bytes, const QString& name);
    // What the user typed as a web address, as the address to fetch: "https://" in front unless it
    // begins with http:// or https://; nothing unless it is an http or https address with a host
    // that has a dot.
    static std::optional<QUrl> webAddress(const QString& typed);
    // Unix line ends, no spaces or tabs at line ends, at most one blank line in a row, trimmed.
    static QString normalized(QStringView text);

private:
    struct Job;
    class JobControl;

    std::shared_ptr<Job> startJob(std::function<void(Result)> done);
    void runOnWorker(const std::shared_ptr<Job>& job, std::function<Result(const std::atomic<bool>&)> work);

    core::Scheduler& mainThread_;
    DocumentReaderProcess::Options reader_;
    WebPageLoader loader_;
    std::vector<std::weak_ptr<Job>> jobs_;
    QThreadPool workers_;
};

} // namespace velmo::app
