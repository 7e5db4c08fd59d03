#include "ScriptedRefiner.h"

#include <memory>

namespace velmo::test {

namespace {

class RequestControl final : public core::Timer::Control {
public:
    RequestControl(int& stopped, std::shared_ptr<bool> live) : stopped_(stopped), live_(std::move(live)) {}
    void cancel() override {
        if (*live_) {
            *live_ = false;
            ++stopped_;
        }
    }
    bool isPending() const override { return *live_; }

private:
    int& stopped_;
    std::shared_ptr<bool> live_;
};

} // namespace

core::Timer ScriptedRefiner::transcribe(const QByteArray& wav, const std::optional<QString>& languageCode,
                                        std::function<void(Result)> done) {
    auto live = std::make_shared<bool>(true);
    requests.push_back({wav, languageCode, std::move(done), live});
    return core::Timer(std::make_shared<RequestControl>(stopped, live));
}

void ScriptedRefiner::answer(std::size_t index, Result result) {
    auto& request = requests.at(index);
    *request.live = false;
    request.done(std::move(result));
}

} // namespace velmo::test
