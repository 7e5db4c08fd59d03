/*
 * Maps a practice state to the symbol, tint, buttons and closing words that PracticeBar shows. The
 * functions depend on the state alone and hold no session, so a button carries an operation value
 * instead of a call, and the bar carries it out. A new state needs a case in each switch, or it
 * falls through to the plain result after it.
 */
#include "Overlay/PracticeBarContent.h"

namespace velmo::app {

using core::PracticeState;
using Kind = GlassButtonStyle::Kind;

QString PracticeBarContent::symbol(PracticeState state) {
    switch (state) {
    case PracticeState::thinking:
        return QStringLiteral("ellipsis.bubble");
    case PracticeState::speaking:
        return QStringLiteral("speaker.wave.2.fill");
    case PracticeState::listening:
        return QStringLiteral("mic.fill");
    case PracticeState::waitingForScreen:
        return QStringLiteral("rectangle.on.rectangle");
    case PracticeState::coding:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case PracticeState::finished:
        return QStringLiteral("checkmark.circle.fill");
    }
    // An empty name for a value outside the enum.
    return {};
}

PracticeBarContent::Tint PracticeBarContent::tint(PracticeState state) {
    switch (state) {
    case PracticeState::thinking:
        return Tint::secondary;
    case PracticeState::speaking:
    // The states share three tints, so the symbol tells apart those with the same one: speaking
    // and waiting for the screen are both accent.
    case PracticeState::waitingForScreen:
        return Tint::accent;
    case PracticeState::listening:
    case PracticeState::coding:
    case PracticeState::finished:
        return Tint::live;
    }
    return Tint::secondary;
}

// List order is the order in the row, left to right. Where there are buttons, the accent one comes
// last and so ends up rightmost.
QList<PracticeBarContent::Button> PracticeBarContent::buttons(PracticeState state) {
    switch (state) {
    case PracticeState::thinking:
    case PracticeState::speaking:
    case PracticeState::finished:
        return {};
    case PracticeState::listening:
        return {
            {QStringLiteral("Repeat"), Kind::quiet, QStringLiteral("Hear the question again"),
             Operation::repeatQuestion},
            {QStringLiteral("Done answering"), Kind::accent,
             QStringLiteral("Hand the turn back to the interviewer (or just stay silent for a few seconds)"),
             Operation::finishAnswer}};
    case PracticeState::waitingForScreen:
        return {{QStringLiteral("Without sharing"), Kind::quiet,
                 QStringLiteral("Do the exercise and explain your code aloud instead"),
                 Operation::continueWithoutSharing},
                {QStringLiteral("Share screen"), Kind::accent,
                 QStringLiteral("Let the interviewer see your screen (TalkZaffo's own windows are left out)"),
                 Operation::shareScreen}};
    case PracticeState::coding:
        // The empty help makes the bar skip the tooltip; the operation is the same as that of the
        // listening state's Repeat.
        return {{QStringLiteral("Repeat"), Kind::quiet, QString(), Operation::repeatQuestion},
                {QStringLiteral("Hint"), Kind::quiet, QStringLiteral("Ask the interviewer for a nudge"),
                 Operation::hint},
                {QStringLiteral("I'm done"), Kind::accent,
                 QStringLiteral("The interviewer looks at your code and asks about it"),
                 Operation::finishCoding}};
    }
    return {};
}

std::optional<QString> PracticeBarContent::closingText(PracticeState state) {
    // Nothing, rather than an empty string, tells the bar to build no label. Waiting for the
    // screen, for example, gives two buttons and no closing words; finished gives the reverse.
    if (state == PracticeState::finished) {
        return QStringLiteral("End the session for feedback");
    }
    return std::nullopt;
}

} // namespace velmo::app
