#pragma once

#include <QString>

namespace velmo::app {

// Where the open and save dialogs start: the user's documents folder, or the home folder when
// there is no documents folder.
class DialogStartFolder {
public:
    DialogStartFolder() = delete;

    static QString path();
};

} // namespace velmo::app
