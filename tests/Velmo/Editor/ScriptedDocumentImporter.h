#pragma once

#include "Services/DocumentImporting.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace velmo::test {

// An importer whose reports the test sends when it wants: each request waits until complete() is
// called for it. A cancelled request is never reported, like the real importer's.
class ScriptedDocumentImporter final : public app::DocumentImporting {
public:
    struct Request {
        QString what;
        std::function<void(Result)> done;
        bool cancelled = false;
    };

    core::Timer text(const QString& path, std::function<void(Result)> done) override;
    core::Timer textFromWebAddress(const QString& typed, std::function<void(Result)> done) override;

    std::size_t requestCount() const { return requests_.size(); }
    // The path or address of a request, as asked for.
    QString what(std::size_t index) const { return requests_.at(index)->what; }
    bool isCancelled(std::size_t index) const { return requests_.at(index)->cancelled; }
    // Reports the result of a request unless it was cancelled; whether it was reported.
    bool complete(std::size_t index, Result result);

private:
    core::Timer start(const QString& what, std::function<void(Result)> done);

    std::vector<std::shared_ptr<Request>> requests_;
};

} // namespace velmo::test
