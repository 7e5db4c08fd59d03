#pragma once

#include "Screens/Settings/SettingsSection.h"

#include <functional>
#include <memory>

namespace velmo::app {

class FolderOpener;

// Where the database lives, and erasing everything.
class DataSection final : public SettingsSection {
    Q_OBJECT

public:
    DataSection(std::shared_ptr<FolderOpener> folders, std::function<void()> confirmErase,
                QWidget* parent = nullptr);

private:
    void showFolder();

    std::shared_ptr<FolderOpener> folders_;
};

} // namespace velmo::app
