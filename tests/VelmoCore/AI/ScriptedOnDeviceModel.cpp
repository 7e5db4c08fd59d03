#include "ScriptedOnDeviceModel.h"

namespace velmo::test {

core::Expected<void, core::OnDeviceModel::Error>
ScriptedOnDeviceModel::respond(const QString& instructions, const QString& prompt,
                               const std::optional<QImage>& image, const Options& options,
                               const std::function<bool(const QString& snapshot)>& snapshot) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({instructions, prompt, image, options});
    }
    const auto finish = [this](bool stopped) {
        std::lock_guard lock(mutex_);
        stopped_ = stopped;
        returned_ = true;
    };
    for (int i = 0; i < snapshots.size(); ++i) {
        {
            std::unique_lock lock(mutex_);
            // The pause comes before snapshot i is delivered, so holdAfter(2) lets snapshots 0 and
            // 1 out first. A count not below the number of snapshots never pauses.
            if (holdAfter_ && *holdAfter_ == i) {
                holding_ = true;
                released_.wait(lock, [this] { return !holding_; });
            }
        }
        // The lock is already released here, so the callback may call the accessors without a
        // deadlock. A false result ends the call as a success, even if an error is prepared.
        if (!snapshot(snapshots[i])) {
            finish(true);
            return {};
        }
    }
    while (endless) {
        if (!snapshot(snapshots.isEmpty() ? QString() : snapshots.back())) {
            finish(true);
            return {};
        }
    }
    finish(false);
    if (error) {
        return core::Unexpected{*error};
    }
    return {};
}

void ScriptedOnDeviceModel::holdAfter(int count) {
    std::lock_guard lock(mutex_);
    holdAfter_ = count;
}

void ScriptedOnDeviceModel::release() {
    {
        std::lock_guard lock(mutex_);
        // Clearing the count also cancels a pause that has not been reached yet.
        holdAfter_.reset();
        holding_ = false;
    }
    released_.notify_all();
}

bool ScriptedOnDeviceModel::isHolding() const {
    std::lock_guard lock(mutex_);
    return holding_;
}

std::vector<ScriptedOnDeviceModel::Call> ScriptedOnDeviceModel::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool ScriptedOnDeviceModel::wasStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool ScriptedOnDeviceModel::hasReturned() const {
    std::lock_guard lock(mutex_);
    return returned_;
}

} // namespace velmo::test
