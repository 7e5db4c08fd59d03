/*
 * Loads a PDF from memory, takes the text page by page and joins the pages with line feeds. The
 * cancel flag is checked before each page, and a set flag discards what was read.
 */
#include "Services/Platform/PopplerPDFTextReader.h"

#include <QStringList>
#include <limits>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace velmo::app {

namespace {

// poppler reports damaged documents on standard error; a failed load says enough.
void quiet(const std::string&, void*) {}

} // namespace

std::optional<QString> PopplerPDFTextReader::text(const QByteArray& pdf, const std::atomic<bool>& cancelled) {
    // A static initialiser runs once even when several threads arrive together, so poppler's
    // process-wide error function is set before the first load.
    static const bool silenced = [] {
        poppler::set_debug_error_function(&quiet, nullptr);
        return true;
    }();
    Q_UNUSED(silenced);
    // poppler takes the length as an int.
    if (pdf.size() > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
    if (!document || document->is_locked()) {
        return std::nullopt;
    }
    QStringList pages;
    for (int index = 0; index < document->pages(); ++index) {
        if (cancelled) {
            return std::nullopt;
        }
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        // A page that cannot be made is left out, but one without text adds an empty entry: "a",
        // "" and "b" give "a\n\nb".
        if (!page) {
            continue;
        }
        const poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        // poppler ends each page with a form feed.
        while (text.endsWith(QLatin1Char('\f'))) {
            text.chop(1);
        }
        pages.append(text);
    }
    return pages.join(QLatin1Char('\n'));
}

} // namespace velmo::app
