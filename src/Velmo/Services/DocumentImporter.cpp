/*
 * Turns files and web pages into normalized text on worker threads and reports on the main thread.
 * Each request is a `Job`, shared by the work and the handle given to the caller. A file is read,
 * its format settled and its bytes parsed, in the reader process or here; a page is first loaded,
 * then decoded on a worker. Whoever reports takes the callback out of the job first, so it runs at
 * most once, and cancelling clears it.
 */
#include "Services/DocumentImporter.h"

#include "Export/HTMLText.h"
#include "Runtime/Scheduler.h"
#include "Services/DocumentFileReader.h"
#include "Services/TextFileDecoder.h"
#include "Services/WebPageCharset.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace velmo::app {

using core::Unexpected;

struct DocumentImporter::Job {
    // Main thread: cleared once reported or cancelled.
    std::function<void(Result)> done;
    // Atomic, because the main thread sets it while a worker polls it.
    std::atomic<bool> cancelled = false;
    // The page load in progress; file imports leave it unset.
    core::Timer download;
};

class DocumentImporter::JobControl final : public core::Timer::Control {
public:
    explicit JobControl(std::shared_ptr<Job> job) : job_(std::move(job)) {}

    // Main thread only, as `done` has no lock. The callback goes first, so a result already posted
    // finds nothing to call.
    void cancel() override {
        job_->done = nullptr;
        job_->cancelled = true;
        job_->download.cancel();
    }
    bool isPending() const override { return bool(job_->done); }

private:
    std::shared_ptr<Job> job_;
};

namespace {

// The formats the program parses itself; PDF, Word and RTF documents go to the reader process.
DocumentImporter::Result extracted(DocumentFormat format, const QByteArray& bytes, const QString& name) {
    switch (format) {
    case DocumentFormat::plainText:
        return TextFileDecoder::decode(bytes);
    case DocumentFormat::html:
        // HTML that the decoder gives no text for ends as unreadable below.
        if (const auto html = TextFileDecoder::utf8(bytes)) {
            return core::HTMLText::plainText(*html);
        }
        break;
    case DocumentFormat::unsupported:
        return Unexpected{DocumentImportError::unsupportedFormat(name)};
    case DocumentFormat::pdf:
    case DocumentFormat::rtf:
    case DocumentFormat::docx:
    case DocumentFormat::unknown:
        break;
    }
    return Unexpected{DocumentImportError::unreadable(name)};
}

} // namespace

DocumentImporter::DocumentImporter(core::Scheduler& mainThread, double webTimeoutSeconds,
                                   DocumentReaderProcess::Options reader)
    : mainThread_(mainThread), reader_(std::move(reader)), loader_(mainThread, webTimeoutSeconds) {
    workers_.setMaxThreadCount(2);
}

// Cancels before waiting, so that queued jobs return at once and running ones can stop at their
// next check. The wait is needed because workers use the scheduler by reference. Results still
// posted afterwards hold only their job, whose callback is gone.
DocumentImporter::~DocumentImporter() {
    for (const auto& weak : jobs_) {
        if (const auto job = weak.lock()) {
            JobControl(job).cancel();
        }
    }
    workers_.waitForDone();
}

std::shared_ptr<DocumentImporter::Job> DocumentImporter::startJob(std::function<void(Result)> done) {
    // The list holds weak pointers, so it keeps no job alive; sweeping here stops it from growing
    // with every import.
    std::erase_if(jobs_, [](const std::weak_ptr<Job>& job) { return job.expired(); });
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    jobs_.push_back(job);
    return job;
}

void DocumentImporter::runOnWorker(const std::shared_ptr<Job>& job,
                                   std::function<Result(const std::atomic<bool>&)> work) {
    workers_.start([&mainThread = mainThread_, job, work = std::move(work)] {
        // Cancelled while it waited in the queue.
        if (job->cancelled) {
            return;
        }
        Result result = work(job->cancelled);
        mainThread.post([job, result = std::move(result)]() mutable {
            // Emptied before the call, so the job is no longer pending while its callback runs.
            if (auto done = std::exchange(job->done, nullptr)) {
                done(std::move(result));
            }
        });
    });
}

core::Timer DocumentImporter::text(const QString& path, std::function<void(Result)> done) {
    auto job = startJob(std::move(done));
    // Captures copies of the path and the reader options, so the worker does not touch the
    // importer.
    runOnWorker(job, [path, reader = reader_](const std::atomic<bool>& cancelled) {
        return readFile(path, reader, cancelled);
    });
    return core::Timer(std::make_shared<JobControl>(job));
}

core::Timer DocumentImporter::textFromWebAddress(const QString& typed, std::function<void(Result)> done) {
    auto job = startJob(std::move(done));
    core::Timer handle(std::make_shared<JobControl>(job));
    const std::optional<QUrl> url = webAddress(typed);
    if (!url) {
        // Takes the same way as a worker's result, so it too is dropped if the job is cancelled
        // first.
        mainThread_.post([job] {
            if (auto done = std::exchange(job->done, nullptr)) {
                done(Unexpected{DocumentImportError::badAddress()});
            }
        });
        return handle;
    }
    // The weak pointer keeps the load from holding its own job alive; once nobody else holds the
    // job, the page is dropped.
    job->download =
        loader_.load(*url, [this, weak = std::weak_ptr(job), host = url->host()](WebPageLoader::Result page) {
            const auto job = weak.lock();
            if (!job) {
                return;
            }
            // Reported without posting, which relies on the loader calling back on the main
            // thread.
            if (!page) {
                if (auto done = std::exchange(job->done, nullptr)) {
                    done(Unexpected{page.error()});
                }
                return;
            }
            // The work ignores the flag: decoding runs to its end, and a cancelled job's text is
            // dropped when it is posted.
            runOnWorker(job, [page = std::move(page.value()), host](const std::atomic<bool>&) -> Result {
                QString text = normalized(
                    core::HTMLText::plainText(WebPageCharset::decode(page.body, page.contentType)));
                if (text.isEmpty()) {
                    return Unexpected{DocumentImportError::empty(host)};
                }
                return text;
            });
        });
    return handle;
}

DocumentImporter::Result DocumentImporter::readFile(const QString& path,
                                                    const DocumentReaderProcess::Options& reader,
                                                    const std::atomic<bool>& cancelled) {
    return readFile(
        path,
        [&reader](DocumentFormat format, const QByteArray& bytes, const QString& name,
                  const std::atomic<bool>& cancelled) {
            return DocumentReaderProcess::reads(format)
                       ? DocumentReaderProcess::text(reader, format, bytes, name, cancelled)
                       : parsed(format, bytes, name);
        },
        cancelled);
}

DocumentImporter::Result DocumentImporter::readFile(const QString& path, const Parse& parse,
                                                    const std::atomic<bool>& cancelled) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    DocumentFormat format = documentFormatOfExtension(info.suffix().toLower());
    // Comes before the test for a file: an RTFD bundle is a directory and would otherwise be
    // called unreadable.
    if (format == DocumentFormat::unsupported) {
        return Unexpected{DocumentImportError::unsupportedFormat(name)};
    }
    if (!info.isFile()) {
        return Unexpected{DocumentImportError::unreadable(name)};
    }
    DocumentFileReader file(path);
    const auto bytes = file.read(cancelled);
    if (!bytes) {
        switch (bytes.error()) {
        case DocumentFileReader::Failure::tooLarge:
            return Unexpected{DocumentImportError::fileTooLarge(name)};
        case DocumentFileReader::Failure::changed:
            return Unexpected{DocumentImportError::changedWhileRead(name)};
        case DocumentFileReader::Failure::unreadable:
        case DocumentFileReader::Failure::cancelled:
            break;
        }
        // A cancelled read ends here too, but in `text()` its callback is already cleared, so
        // nobody sees this error.
        return Unexpected{DocumentImportError::unreadable(name)};
    }
    // Only an unknown extension is settled by content: a PDF named "report.txt" is still read as
    // text. Content that matches no signature stays unknown and ends as unreadable.
    if (format == DocumentFormat::unknown) {
        format = documentFormatOfContent(*bytes);
    }
    Result text = parse(format, *bytes, name, cancelled);
    if (text && text->isEmpty()) {
        return Unexpected{DocumentImportError::empty(name)};
    }
    return text;
}

DocumentImporter::Result DocumentImporter::parsed(DocumentFormat format, const QByteArray& bytes,
                                                  const QString& name) {
    Result text = extracted(format, bytes, name);
    if (!text) {
        return text;
    }
    return normalized(*text);
}

std::optional<QUrl> DocumentImporter::webAddress(const QString& typed) {
    QString address = typed.trimmed();
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        address.prepend(QLatin1String("https://"));
    }
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !url.host().contains(QLatin1Char('.'))) {
        return std::nullopt;
    }
    return url;
}

// Holds back line feeds and blanks until a visible character follows, so blanks before a line end
// vanish and longer gaps shrink to one empty line. "a", two spaces, three CR LF, a space and "b"
// give "a\n\n b". The final trim also removes the first line's indentation.
QString DocumentImporter::normalized(QStringView text) {
    QString result;
    // The result is never longer than the input, so this one reservation is enough.
    result.reserve(text.size());
    qsizetype lineFeeds = 0;
    QString blanks;
    const auto flushBreaks = [&] {
        result.append(QString(std::min<qsizetype>(lineFeeds, 2), QLatin1Char('\n')));
        lineFeeds = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            // CR LF and a lone CR both end a line.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            c = QLatin1Char('\n');
        }
        if (c == QLatin1Char('\n')) {
            // Spaces and tabs at the end of a line go.
            blanks.clear();
            ++lineFeeds;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            blanks.append(c);
        } else {
            flushBreaks();
            result.append(blanks);
            blanks.clear();
            result.append(c);
        }
    }
    flushBreaks();
    result.append(blanks);
    // In place: a copy would hold the whole text twice.
    return std::move(result).trimmed();
}

QString DocumentImporter::fileFilter() {
    // Lists the extensions that `documentFormatOfExtension` maps to a readable format; a new one
    // belongs in both places. "All files" lets the user pick files that are then judged by
    // content.
    return QStringLiteral(
        "Documents (*.pdf *.docx *.rtf *.md *.markdown *.txt *.text *.html *.htm);;All files (*)");
}

} // namespace velmo::app
