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
    // `reportFailure` is told what went wrong when the folder cannot be shown.
    DataSection(std::shared_ptr<FolderOpener> folders, std::function<void()> confirmErase,
                std::function<void(const QString&)> reportFailure, QWidget* parent = nullptr);

    static inline const QString cannotShowFolder =
        QStringLiteral("The data folder could not be shown: no file manager opens folders here.");

private:
    void showFolder();

    std::shared_ptr<FolderOpener> folders_;
    std::function<void(const QString&)> reportFailure_;
};

} // namespace velmo::app
