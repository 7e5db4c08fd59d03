#pragma once

#include "Runtime/Expected.h"
#include "Runtime/Timer.h"
#include "Services/DocumentImportError.h"

#include <QString>
#include <functional>

namespace velmo::app {

// What the screens import documents and web pages through, so that tests can script the results
// and their timing.
//
// Both calls report once on the main thread, never inside the call; cancelling or dropping the
// handle drops the report.
class DocumentImporting {
public:
    using Result = core::Expected<QString, DocumentImportError>;

    virtual ~DocumentImporting() = default;

    // The plain text of the document at `path`.
    [[nodiscard]] virtual core::Timer text(const QString& path, std::function<void(Result)> done) = 0;
    // The plain text of the web page at the address as the user typed it.
    [[nodiscard]] virtual core::Timer textFromWebAddress(const QString& typed,
                                                         std::function<void(Result)> done) = 0;
};

} // namespace velmo::app
