#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace velmo::core {
class LiveState;
}

namespace velmo::app {

// Which status rows the overlay shows between its toolbar and its panels, in their fixed order,
// and what each says. The same order serves the top and the bottom anchors.
class StatusRowList {
public:
    enum class Kind { practiceBar, sharingScreen, problem, download, systemAudio, microphone, notice };
    enum class Tint { secondary, danger };

    struct Row {
        Kind kind;
        // For the plain rows (not the practice bar or the problem card).
        QString symbol;
        QString text;
        Tint tint = Tint::secondary;
        // The button's title; nothing for a row without one.
        std::optional<QString> action;
        bool operator==(const Row&) const = default;
    };

    StatusRowList() = delete;

    static QList<Row> rows(const core::LiveState& state);
    // "Downloading the speech model… " and the progress truncated to a whole percentage.
    static QString downloadText(double progress);
};

} // namespace velmo::app
