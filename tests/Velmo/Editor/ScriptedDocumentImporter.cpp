/*
 * Stands in for the importer by keeping each callback instead of reading or downloading anything.
 * The request is shared between requests_ and the Timer's control, so a cancel through the Timer
 * is seen by complete() and isCancelled().
 */
#include "ScriptedDocumentImporter.h"

namespace velmo::test {

namespace {

class RequestControl final : public core::Timer::Control {
public:
    explicit RequestControl(std::shared_ptr<ScriptedDocumentImporter::Request> request)
        : request_(std::move(request)) {}

    // Cancelling after completion leaves cancelled false, since the callback is already gone.
    void cancel() override {
        if (request_->done)
            request_->cancelled = true;
        request_->done = nullptr;
    }
    bool isPending() const override { return bool(request_->done); }

private:
    std::shared_ptr<ScriptedDocumentImporter::Request> request_;
};

} // namespace

core::Timer ScriptedDocumentImporter::start(const QString& what, std::function<void(Result)> done) {
    auto request = std::make_shared<Request>(Request{what, std::move(done)});
    requests_.push_back(request);
    return core::Timer(std::make_shared<RequestControl>(request));
}

core::Timer ScriptedDocumentImporter::text(const QString& path, std::function<void(Result)> done) {
    return start(path, std::move(done));
}

core::Timer ScriptedDocumentImporter::textFromWebAddress(const QString& typed,
                                                         std::function<void(Result)> done) {
    return start(typed, std::move(done));
}

bool ScriptedDocumentImporter::complete(std::size_t index, Result result) {
    // The callback is taken out before it runs, so the request is no longer pending inside it and
    // a second complete() returns false.
    auto done = std::exchange(requests_.at(index)->done, nullptr);
    if (!done)
        return false;
    done(std::move(result));
    return true;
}

} // namespace velmo::test
