#pragma once

#include "Models/Speaker.h"

#include <QString>

namespace velmo::core {

// One displayable turn: consecutive segments of one speaker merged, or a speaker's unfinished line.
struct TranscriptTurn {
    // The id of the turn's first segment, or "volatile-" and the speaker's name.
    QString id;
    Speaker speaker{};
    QString text;
    double startedAt = 0;
    double endedAt = 0;
    bool isVolatile = false;

    bool operator==(const TranscriptTurn&) const = default;
};

} // namespace velmo::core
