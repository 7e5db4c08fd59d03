#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::core {

// One request for text from a language model. Nothing is checked, trimmed or clamped here; each
// engine decides what to do with a value it cannot use.
struct AnswerRequest {
    // Who the model is and how it must answer.
    QString instructions;
    // The user message: the conversation and what is asked now.
    QString prompt;
    // One JPEG image (a screenshot), used only by engines that accept images.
    std::optional<QByteArray> imageJPEG;
    int maxResponseTokens = 0;
    double temperature = 0;

    bool operator==(const AnswerRequest&) const = default;
};

} // namespace velmo::core
