/*
 * Turns a LiveState into the status rows to draw. The list is built afresh on each call, and the
 * order of the appends is the order of the rows, so moving a block moves its row. A condition that
 * doesn't hold adds nothing, so the list can be empty.
 */
#include "Overlay/StatusRowList.h"

#include "Live/LiveState.h"

#include <cmath>

namespace velmo::app {

QString StatusRowList::downloadText(double progress) {
    // Rounding down holds 100% back until the progress reaches 1: 0.999 becomes 99.9 and shows as
    // 99%.
    return QStringLiteral("Downloading the speech model\u2026 %1%").arg(qint64(std::trunc(progress * 100)));
}

QList<StatusRowList::Row> StatusRowList::rows(const core::LiveState& state) {
    QList<Row> rows;
    const bool practice = state.practice().has_value();
    // Screen sharing and the practice problem are looked at only in this branch, so neither adds a
    // row outside practice.
    if (practice) {
        rows.append({Kind::practiceBar, {}, {}, Tint::secondary, std::nullopt});
        if (state.isSharingScreenWithInterviewer()) {
            rows.append({Kind::sharingScreen, QStringLiteral("record.circle"),
                         QStringLiteral("The interviewer can see your screen"), Tint::danger,
                         QStringLiteral("Stop sharing")});
        }
        if (state.practiceProblem()) {
            rows.append({Kind::problem, {}, *state.practiceProblem(), Tint::secondary, std::nullopt});
        }
    }
    if (const auto progress = state.modelDownloadProgress()) {
        rows.append({Kind::download, QStringLiteral("arrow.down.circle"), downloadText(*progress),
                     Tint::secondary, std::nullopt});
    }
    // Both audio sources share this shape. Two failures give two rows, each with its own Retry.
    const auto failure = [&](Kind kind, const QString& prefix, const core::AudioSourceState& source) {
        if (const auto message = source.errorText()) {
            rows.append({kind, QStringLiteral("exclamationmark.triangle.fill"), prefix + *message,
                         Tint::danger, QStringLiteral("Retry")});
        }
    };
    failure(Kind::systemAudio, QStringLiteral("System audio: "), state.systemAudio());
    failure(Kind::microphone, QStringLiteral("Microphone: "), state.microphone());
    if (const auto& notice = state.notice()) {
        rows.append({Kind::notice, QStringLiteral("info.circle"), *notice, Tint::secondary, std::nullopt});
    }
    return rows;
}

} // namespace velmo::app
