#pragma once

#include "Account/AuthSessionStore.h"
#include "Runtime/Timer.h"

#include <vector>

namespace velmo::core {

class Scheduler;

// A store that keeps the session for this run only (the diagnostic modes).
class MemoryAuthSessionStore final : public AuthSessionStore {
public:
    MemoryAuthSessionStore(std::optional<AuthSession> session, Scheduler& scheduler);

    void load(std::function<void(std::optional<AuthSession>)> done) override;
    void save(std::optional<AuthSession> session, std::function<void()> done = {}) override;

private:
    void later(std::function<void()> action);

    std::optional<AuthSession> session_;
    Scheduler& scheduler_;
    std::vector<Timer> pending_;
};

} // namespace velmo::core
