/*
 * Shows a long list with few widgets by recycling rows as it scrolls. setRows() takes the sessions
 * and the positions to show; placeRows() then works out which of them fall into the viewport,
 * gives free rows to those that have none and hides the rest. Scrolling and resizing also end in
 * placeRows(), while refreshRows() only refills the rows already placed. The sessions are held by
 * pointer, so they and the positions must stay in step until the next setRows().
 */
#include "Screens/Sessions/SessionRowList.h"

#include "Model/AppModel.h"
#include "Screens/Sessions/SessionRow.h"

#include <Live/LiveSession.h>
#include <QScrollBar>
#include <algorithm>

namespace velmo::app {

namespace {

// The distance from the top of one row to the top of the next: 62 + 8 = 70 pixels.
constexpr int pitch = SessionRow::rowHeight + SessionRowList::rowSpacing;

} // namespace

SessionRowList::SessionRowList(AppModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Opaque in the window's colour, so that scrolling moves the drawn pixels instead of drawing
    // everything again.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(pitch / 2);
}

void SessionRowList::setRows(const std::vector<core::Session>* sessions, std::vector<int> visible) {
    sessions_ = sessions;
    visible_ = std::move(visible);
    // Every row is released first, because the same position may now mean another session and
    // placeRows() does not refill a row whose position is still in view.
    for (Placed& placed : pool_) {
        placed.position = -1;
    }
    // Must come before placeRows(): a shorter list can pull the scroll value back, and the rows
    // are placed from that value. The change may already call scrollContentsBy(), so the new
    // sessions and positions are stored before it.
    updateScrollRange();
    placeRows();
}

void SessionRowList::refreshRows() {
    for (Placed& placed : pool_) {
        if (placed.position >= 0) {
            fill(*placed.row, placed.position);
        }
    }
}

std::vector<SessionRow*> SessionRowList::rowsInView() const {
    // Recycling leaves the pool in no particular order, hence the sort by position.
    std::vector<const Placed*> shown;
    for (const Placed& placed : pool_) {
        if (placed.position >= 0) {
            shown.push_back(&placed);
        }
    }
    std::sort(shown.begin(), shown.end(),
              [](const Placed* a, const Placed* b) { return a->position < b->position; });
    std::vector<SessionRow*> rows;
    for (const Placed* placed : shown) {
        rows.push_back(placed->row);
    }
    return rows;
}

void SessionRowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    placeRows();
}

void SessionRowList::scrollContentsBy(int dx, int dy) {
    // Moves the rows with the pixels already drawn, so that only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
    placeRows();
}

void SessionRowList::updateScrollRange() {
    const int count = rowCount();
    // There is one gap fewer than there are rows: three rows need 3 * 70 - 8 + 24 = 226 pixels,
    // which in a viewport of 200 lets the bar run from 0 to 26.
    const int content = count == 0 ? 0 : count * pitch - rowSpacing + bottomMargin;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void SessionRowList::placeRows() {
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    // At offset 150 in a viewport 300 high, the rows from 150 / 70 = 2 to 450 / 70 = 6 are needed.
    // An empty list gives 0 and -1, so nothing is filled and all rows are released.
    const int first = std::min(rowCount(), offset / pitch);
    const int last = std::min(rowCount() - 1, (offset + height) / pitch);

    std::vector<bool> covered(static_cast<size_t>(std::max(0, last - first + 1)), false);
    std::vector<Placed*> free;
    for (Placed& placed : pool_) {
        if (placed.position >= first && placed.position <= last) {
            covered[static_cast<size_t>(placed.position - first)] = true;
        } else {
            placed.position = -1;
            free.push_back(&placed);
        }
    }
    for (int position = first; position <= last; ++position) {
        if (covered[static_cast<size_t>(position - first)]) {
            continue;
        }
        Placed* placed = nullptr;
        if (!free.empty()) {
            placed = free.back();
            free.pop_back();
        } else {
            auto* row = new SessionRow(model_, viewport());
            connect(row, &SessionRow::deleteRequested, this, &SessionRowList::deleteRequested);
            // Growing the pool can move its elements and would leave the pointers in `free`
            // dangling; this branch is reached only when `free` is empty.
            pool_.push_back({row, -1});
            placed = &pool_.back();
        }
        placed->position = position;
        fill(*placed->row, position);
    }
    const int width = std::max(0, viewport()->width() - 2 * sideMargin);
    // Goes over the whole pool, since a new offset or width also affects the rows that were kept,
    // and those still unused have to be hidden.
    for (Placed& placed : pool_) {
        if (placed.position < 0) {
            placed.row->hide();
            continue;
        }
        placed.row->setGeometry(sideMargin, placed.position * pitch - offset, width, SessionRow::rowHeight);
        placed.row->show();
    }
}

void SessionRowList::fill(SessionRow& row, int position) const {
    // Two lookups: the position selects an entry of visible_, and that entry is the index into the
    // sessions.
    const core::Session& session = (*sessions_)[static_cast<size_t>(visible_[static_cast<size_t>(position)])];
    const core::LiveSession* live = model_.live();
    // The running session's own record is newer than the stored list's copy (it went live).
    if (live && live->state().session().id == session.id) {
        row.setSession(live->state().session(), true, model_.clock().now());
    } else {
        row.setSession(session, false, model_.clock().now());
    }
}

} // namespace velmo::app
