#pragma once

#include "Account/AuthSession.h"

#include <functional>
#include <optional>

namespace velmo::core {

// Keeps the one current sign-in between runs. Neither operation reports failure. Operations run one
// after another in the order they were asked for, each seeing what the earlier ones left. Called on
// the main thread; completions run later on the main thread, never inside the call, and not at all
// once the store is destroyed.
class AuthSessionStore {
public:
    virtual ~AuthSessionStore() = default;

    virtual void load(std::function<void(std::optional<AuthSession>)> done) = 0;
    // A session replaces whatever was stored; none forgets it.
    virtual void save(std::optional<AuthSession> session, std::function<void()> done = {}) = 0;
};

} // namespace velmo::core
