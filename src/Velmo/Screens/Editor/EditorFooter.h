#pragma once

#include <Models/SessionKind.h>
#include <QString>
#include <vector>

namespace velmo::app {

// The buttons along the bottom of the session editor, left to right, for its step and draft.
class EditorFooter {
public:
    enum class Action { cancel, save, next, back };

    struct Button {
        QString title;
        Action action;
        // Drawn filled in the accent colour and pressed by Return.
        bool isPrimary = false;

        bool operator==(const Button&) const = default;
    };

    EditorFooter() = delete;

    // Step 0 is Details, 1 Preferences. The flexible space stands after the first button.
    static std::vector<Button> buttons(int step, bool draftIsNew, core::SessionKind kind);
    // "Create " and the kind's title in lower case and " session".
    static QString createTitle(core::SessionKind kind);
};

} // namespace velmo::app
