#pragma once

#include <Models/Session.h>

class QWidget;

namespace velmo::app {

class AccountModel;

// Builds the screens the shell shows. Each call makes a fresh page with its initial local state;
// the shell owns and discards it when the route changes.
class ShellPages {
public:
    virtual ~ShellPages() = default;

    virtual QWidget* signIn(AccountModel& account) = 0;
    virtual QWidget* connect(const core::Session& session) = 0;
    // Opens on the transcript tab.
    virtual QWidget* review(const core::Session& session) = 0;
    virtual QWidget* sessions() = 0;
    // The editor at its first step, on the model's draft.
    virtual QWidget* editor() = 0;
    virtual QWidget* backgrounds() = 0;
    virtual QWidget* settings() = 0;
};

} // namespace velmo::app
