/*
 * Provides a refiner whose requests stay open until a test answers them. Each request shares one
 * live flag between its record and its handle, so whichever comes first, the answer or the drop,
 * clears it.
 */
#include "ScriptedRefiner.h"

#include <memory>

namespace velmo::test {

namespace {

// Dropping the handle stops the request; one that was still unanswered counts as stopped.
class RequestOperation final : public core::RequestHandle::Operation {
public:
    RequestOperation(int& stopped, std::shared_ptr<bool> live) : stopped_(stopped), live_(std::move(live)) {}
    ~RequestOperation() override {
        // An answered request has already cleared the flag, so dropping its handle later leaves
        // the count alone.
        if (*live_) {
            *live_ = false;
            ++stopped_;
        }
    }

private:
    // Refers to the refiner's own counter, so the refiner must outlive the handles it gives out.
    int& stopped_;
    std::shared_ptr<bool> live_;
};

} // namespace

core::RequestHandle ScriptedRefiner::transcribe(const QByteArray& wav,
                                                const std::optional<QString>& languageCode,
                                                std::function<void(Result)> done) {
    auto live = std::make_shared<bool>(true);
    requests.push_back({wav, languageCode, std::move(done), live});
    return core::RequestHandle(std::make_unique<RequestOperation>(stopped, live));
}

void ScriptedRefiner::answer(std::size_t index, Result result) {
    auto& request = requests.at(index);
    *request.live = false;
    // The flag is cleared first, so a callback that drops the handle is not counted as a stop.
    request.done(std::move(result));
}

} // namespace velmo::test
