/*
 * Offers to show the data folder and to erase everything, leaving both actions to objects handed
 * in by the caller. Showing the folder goes through FolderOpener, and a failure is passed to the
 * reporting callback. Erasing is not done here: the button just calls the confirmation callback.
 */
#include "Screens/Settings/DataSection.h"

#include "Components/Theme.h"
#include "Screens/Settings/FolderOpener.h"

#include <QDir>
#include <QPushButton>
#include <Storage/Database.h>

namespace velmo::app {

DataSection::DataSection(std::shared_ptr<FolderOpener> folders, std::function<void()> confirmErase,
                         std::function<void(const QString&)> reportFailure, QWidget* parent)
    : SettingsSection(QStringLiteral("Data"), parent), folders_(std::move(folders)),
      reportFailure_(std::move(reportFailure)) {
    QPushButton* show = makeButton(QStringLiteral("Show in file manager"));
    addSettingRow(
        QStringLiteral("internaldrive"), QStringLiteral("Storage"),
        QStringLiteral("Sessions, transcripts and answers are kept in a database in your data folder "
                       "on this computer."),
        show);
    QPushButton* erase = makeButton(QStringLiteral("Erase…"));
    // palette() returns a copy, so the colour takes effect only once the copy is set back on the
    // button.
    QPalette destructive = erase->palette();
    destructive.setColor(QPalette::ButtonText, Theme::danger());
    erase->setPalette(destructive);
    addSettingRow(QStringLiteral("trash"), QStringLiteral("Erase all data"),
                  QStringLiteral("Removes every session, transcript, answer and saved background."), erase);
    connect(show, &QPushButton::clicked, this, &DataSection::showFolder);
    // The callback is called without a check, and an empty std::function throws, so callers must
    // pass a real one.
    connect(erase, &QPushButton::clicked, this, [confirmErase = std::move(confirmErase)] { confirmErase(); });
}

// Stops at the first obstacle: no support folder, no opener, or an opener that returns false. All
// three end in the same message, and without a reporting callback the failure stays silent.
void DataSection::showFolder() {
    const std::optional<QString> support = core::Database::applicationSupportFolder();
    if (support && folders_ && folders_->open(QDir(*support).filePath(core::Database::defaultDirectoryName)))
        return;
    if (reportFailure_)
        reportFailure_(cannotShowFolder);
}

} // namespace velmo::app
