/*
 * Turns a kind of failure and its detail into one English sentence. Failures of a file name it in
 * quotes, while those of loading a page share one opening. The limits quoted come from
 * `ImportLimits`, so the sentences follow when a limit changes.
 */
#include "Services/DocumentImportError.h"

#include "Services/ImportLimits.h"

namespace velmo::app {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Adds nothing after `detail`, so the caller supplies the full stop.
QString notLoaded(const QString& detail) {
    return QStringLiteral("The page could not be loaded: ") + detail;
}

} // namespace

QString DocumentImportError::description() const {
    // There is no default case, so a compiler that warns about unhandled enumerators points out a
    // new kind.
    switch (kind) {
    case Kind::unreadable:
        return quoted(detail) +
               QStringLiteral(" could not be read. Try a PDF, Word, RTF, Markdown or text file.");
    case Kind::empty:
        return QStringLiteral("No text was found in ") + quoted(detail) +
               QStringLiteral(". Scanned PDFs need text recognition first.");
    case Kind::download:
        // Leaves for the return after the switch, where the detail alone says what went wrong.
        break;
    case Kind::badAddress:
        return QStringLiteral("That does not look like a web address.");
    case Kind::unsupportedFormat:
        return quoted(detail) +
               QStringLiteral(" cannot be read on Linux. Try a PDF, Word (.docx), RTF, Markdown, "
                              "HTML or text file.");
    case Kind::fileTooLarge:
        // `arg` applies to the literal alone, before the name is joined on, so a file called
        // "%1.pdf" keeps its name.
        return quoted(detail) + QStringLiteral(" is larger than %1 MB. Try a smaller file.")
                                    .arg(ImportLimits::maximumFileBytes / ImportLimits::megabyte);
    case Kind::unpacksTooLarge:
        return quoted(detail) + QStringLiteral(" could not be read: it unpacks to too much data.");
    case Kind::nestedTooDeeply:
        return quoted(detail) + QStringLiteral(" could not be read: it is nested too deeply.");
    case Kind::changedWhileRead:
        return quoted(detail) + QStringLiteral(" changed while it was being read. Try again.");
    case Kind::takesTooLong:
        return quoted(detail) + QStringLiteral(" could not be read: it takes too long to read.");
    case Kind::pageTooLarge:
        return notLoaded(QStringLiteral("it is larger than %1 MB.")
                             .arg(ImportLimits::maximumPageBytes / ImportLimits::megabyte));
    case Kind::tooManyRedirects:
        return notLoaded(
            QStringLiteral("it redirected more than %1 times.").arg(ImportLimits::maximumRedirects));
    case Kind::unsafeRedirect:
        return notLoaded(QStringLiteral("it redirected to an address that is not a web page."));
    }
    return notLoaded(detail);
}

} // namespace velmo::app
