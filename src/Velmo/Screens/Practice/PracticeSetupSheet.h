#pragma once

#include <Models/Session.h>
#include <QDialog>
#include <functional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class Permissions;
class PracticeSetupView;

// The practice set-up as a sheet over the main window: window-modal, opened without a nested event
// loop. Escape and closing the window count as Cancel.
class PracticeSetupSheet final : public QDialog {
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
