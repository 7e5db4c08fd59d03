#pragma once

#include "Components/ConfirmationDialog.h"
#include "Screens/Settings/SettingsEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class AudioSection;
class Permissions;
class SettingsSection;

// The page of application-wide preferences. Every control writes its preference at once; the
// page keeps no copy of any of them.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int inset = 28;
    static constexpr int maximumColumnWidth = 700;

    SettingsView(AppModel& model, core::AppSettings& settings, Permissions& permissions,
                 SettingsEnvironment environment, QWidget* parent = nullptr);

    // The sections in page order, the hidden Account section included.
    const QList<SettingsSection*>& sections() const { return sections_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The erase-all-data confirmation while it is up.
    ConfirmationDialog* eraseConfirmation() const { return confirmation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirmErase();

    AppModel& model_;
    Permissions& permissions_;
    SettingsEnvironment environment_;
    QScrollArea* scroll_;
    AudioSection* audio_ = nullptr;
    QList<SettingsSection*> sections_;
    QPointer<ConfirmationDialog> confirmation_;
};

} // namespace velmo::app
