#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// Where one audio source of a live session stands. A failed source keeps the text shown to the
// user; two failed states are equal when their texts are.
class AudioSourceState {
public:
    enum class Kind { failed, off, starting, on };

    static AudioSourceState failed(QString message) {
        return AudioSourceState(Kind::failed, std::move(message));
    }
    static AudioSourceState off() { return AudioSourceState(Kind::off); }
    static AudioSourceState starting() { return AudioSourceState(Kind::starting); }
    static AudioSourceState on() { return AudioSourceState(Kind::on); }

    AudioSourceState() = default;

    Kind kind() const { return kind_; }
    // Starting or on.
    bool isActive() const { return kind_ == Kind::starting || kind_ == Kind::on; }
    // The message of a failed source; nothing otherwise.
    std::optional<QString> errorText() const;

    bool operator==(const AudioSourceState&) const = default;

private:
    explicit AudioSourceState(Kind kind, QString message = {}) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::off;
    QString message_;
};

} // namespace velmo::core
