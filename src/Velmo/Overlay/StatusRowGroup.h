#pragma once

#include "Components/Metrics.h"
#include "Overlay/StatusRowList.h"
#include "Settings/OverlayAnchor.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

// The overlay's status rows between its toolbar and its panels (StatusRowList says which), 6
// points apart and aligned like the overlay's column. They are rebuilt from the session's state
// whenever a row's content changes; the problem card keeps whether it is folded while its problem
// stays. The notice row fades in as a notice appears and out as it goes. Without rows the group is
// hidden.
class StatusRowGroup : public QWidget {
    Q_OBJECT

public:
    StatusRowGroup(core::LiveSession& live, OverlayContext& context, QWidget* parent = nullptr);

    const QList<QWidget*>& rows() const { return rows_; }
    // Rows, or a notice still fading out.
    bool hasContent() const { return !rows_.isEmpty() || leavingNotice_; }

signals:
    // After the rows were rebuilt.
    void rowsChanged();

private:
    void scheduleRebuild();
    void rebuild();
    // A new row for `spec`; a problem card folded as `collapsed` says.
    QWidget* makeRow(const StatusRowList::Row& spec, int opacity, const Metrics& metrics,
                     std::optional<bool> collapsed);
    void noticeLeft();
    Qt::Alignment columnAlignment() const;

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    QVBoxLayout* column_;
    QList<QWidget*> rows_;
    // What each row shows, and the look they were built with: a row whose content and look stay
    // is kept through a rebuild, with its scroll position and selection.
    QList<StatusRowList::Row> specs_;
    struct Look {
        int opacity = 0;
        qreal zoom = 0;
        double fontSize = 0;
        Qt::Alignment alignment;
        bool operator==(const Look&) const = default;
    };
    Look look_;
    // Among the rows, the notice's.
    QPointer<QWidget> notice_;
    // The row of the last notice while it fades out, after the rows.
    QPointer<QWidget> leavingNotice_;
    bool rebuildPending_ = false;
};

} // namespace velmo::app
