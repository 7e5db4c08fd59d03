#pragma once

#include "Components/Sheet.h"

#include <Models/Session.h>
#include <functional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class Permissions;
class PracticeSetupView;

// The practice set-up as a sheet over the page that opens it, opened without a nested event loop.
// Escape counts as Cancel.
class PracticeSetupSheet final : public Sheet {
    Q_OBJECT

public:
    PracticeSetupSheet(core::AppSettings& settings, Permissions& permissions, core::Session session,
                       std::function<void()> start, std::function<void()> cancel, QWidget* parent);

    PracticeSetupView* view() const { return view_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    PracticeSetupView* view_;
};

} // namespace velmo::app
