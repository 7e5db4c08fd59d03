/*
 * Runs the reader program for one document and turns its output back into a text or an error.
 * text() starts the child under its limits, sends the bytes, then loops collecting output while it
 * checks the cancel flag, the clock and the answer's size. Once the child has ended, its exit
 * status is judged first and the first byte of the answer second.
 */
#include "Services/DocumentReaderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace velmo::app {

using core::Unexpected;

namespace {

constexpr int pollMilliseconds = 50;

// AddressSanitizer reserves far more address space than any limit we would set.
constexpr bool limitsAddressSpace =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

} // namespace

DocumentReaderProcess::Options DocumentReaderProcess::Options::besideProgram() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talkzaffo-reader"))};
}

bool DocumentReaderProcess::reads(DocumentFormat format) {
    return format == DocumentFormat::pdf || format == DocumentFormat::rtf || format == DocumentFormat::docx;
}

DocumentImporting::Result DocumentReaderProcess::text(const Options& options, DocumentFormat format,
                                                      const QByteArray& bytes, const QString& name,
                                                      const std::atomic<bool>& cancelled) {
    QProcess reader;
    reader.setProgram(options.program);
    reader.setArguments({documentFormatName(format)});
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const rlim_t memory = rlim_t(options.memoryBytes);
    // Runs in the child between fork and exec, where little may be called safely, so it captures a
    // plain number and makes only system calls.
    reader.setChildProcessModifier([memory] {
        // Ends with us even if we crash.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (limitsAddressSpace) {
            // The soft and hard limits are equal, so an unprivileged reader cannot raise its own
            // again.
            const rlimit limit{memory, memory};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
    reader.start();
    if (!reader.waitForStarted()) {
        return Unexpected{DocumentImportError::unreadable(name)};
    }
    reader.write(bytes);
    // The reader reads its input to the end, so without this close it would wait for more and
    // never answer. Bytes still queued are written first, during the waits below.
    reader.closeWriteChannel();

    const auto stop = [&reader](DocumentImportError error) -> DocumentImporting::Result {
        reader.kill();
        // Waits for the killed child to be gone before `reader` is destroyed.
        reader.waitForFinished();
        return Unexpected{std::move(error)};
    };
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while (reader.state() != QProcess::NotRunning) {
        if (cancelled) {
            return stop(DocumentImportError::unreadable(name));
        }
        // elapsed() counts milliseconds: with `seconds` at 2.5 the reader is stopped once more
        // than 2500 have passed.
        if (double(clock.elapsed()) > options.seconds * 1000) {
            return stop(DocumentImportError::takesTooLong(name));
        }
        if (!reader.waitForReadyRead(pollMilliseconds)) {
            reader.waitForFinished(pollMilliseconds);
        }
        answer += reader.readAllStandardOutput();
        // The one extra byte is the answer byte: with textBytes at 10, an answer of 11 bytes
        // passes and one of 12 stops the reader.
        if (answer.size() > options.textBytes + 1) {
            return stop(DocumentImportError::unpacksTooLarge(name));
        }
    }
    // Picks up what arrived between the last read in the loop and the exit.
    answer += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0 || answer.isEmpty() ||
        answer.size() > options.textBytes + 1) {
        return Unexpected{DocumentImportError::unreadable(name)};
    }
    if (answer[0] != textFollows) {
        // Undoes answerByte(): a byte of 3 is kind 2. The range is checked before the cast, so a
        // stray byte never becomes a Kind.
        const int kind = int(answer[0]) - 1;
        if (kind < 0 || kind > int(DocumentImportError::Kind::takesTooLong)) {
            return Unexpected{DocumentImportError::unreadable(name)};
        }
        return Unexpected{DocumentImportError{DocumentImportError::Kind(kind), name}};
    }
    // An answer of the status byte alone gives an empty text, not an error.
    return QString::fromUtf8(QByteArrayView(answer).sliced(1));
}

} // namespace velmo::app
