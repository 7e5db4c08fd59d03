#pragma once

#include "Components/GlassButtonStyle.h"
#include "Practice/PracticeState.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo::app {

// What the practice bar shows in each state: the state's symbol and title, whether the step label
// follows, and the buttons, left to right, each with the session operation it calls.
class PracticeBarContent {
public:
    enum class Tint { secondary, accent, live };
    enum class Operation {
        repeatQuestion,
        finishAnswer,
        continueWithoutSharing,
        shareScreen,
        hint,
        finishCoding
    };

    struct Button {
        QString title;
        GlassButtonStyle::Kind kind;
        QString help;
        Operation operation;
        bool operator==(const Button&) const = default;
    };

    PracticeBarContent() = delete;

    static QString symbol(core::PracticeState state);
    static Tint tint(core::PracticeState state);
    static bool showsStepLabel(core::PracticeState state) { return state != core::PracticeState::finished; }
    static QList<Button> buttons(core::PracticeState state);
    // The closing words in place of buttons.
    static std::optional<QString> closingText(core::PracticeState state);
};

} // namespace velmo::app
