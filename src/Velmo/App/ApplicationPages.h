#pragma once

#include "Screens/Shell/ShellPages.h"

namespace velmo::app {

// The screens of the main window, as the application builds them.
class ApplicationPages final : public ShellPages {
public:
    QWidget* signIn(AccountModel& account) override;
    QWidget* connect(const core::Session& session) override;
    QWidget* review(const core::Session& session) override;
    QWidget* sessions() override;
    QWidget* editor() override;
    QWidget* backgrounds() override;
    QWidget* settings() override;
};

} // namespace velmo::app
