#pragma once

#include "Models/AnswerFormat.h"
#include "Models/AnswerLength.h"
#include "Models/AnswerTone.h"
#include "Models/JsonDecodeError.h"
#include "Models/SessionKind.h"
#include "Models/SessionStatus.h"
#include "Runtime/Expected.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace velmo::core {

// One prepared conversation: the user's material and how answers are to be written.
struct Session {
    QString id;
    QString title;
    SessionKind kind{};
    QString company;
    QString role;
    QString background;
    QString briefing;
    QString extraInstructions;
    QString languageIdentifier;
    AnswerLength answerLength{};
    AnswerFormat answerFormat{};
    AnswerTone answerTone{};
    bool useSTAR = false;
    bool saveTranscript = false;
    SessionStatus status{};
    double createdAt = 0;
    std::optional<double> startedAt = std::nullopt;
    std::optional<double> endedAt = std::nullopt;

    // The trimmed title; else "role at company", either one alone, or "Untitled <kind>".
    QString displayTitle() const;
    // Seconds from the start to the end (or to `now` while running); 0 before the start.
    double duration(double now) const;

    bool operator==(const Session&) const = default;
};

nlohmann::json toJson(const Session& session);
Expected<Session, JsonDecodeError> sessionFromJson(const nlohmann::json& json);

} // namespace velmo::core
