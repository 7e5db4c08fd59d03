/*
 * Turns mouse and key events of the list into a text selection that may span rows. An event filter
 * feeds it: a press sets both the anchor, the end that stays, and the cursor, the end that follows
 * the drag. The delegate maps points to text offsets, and while painting asks back for the
 * selected range of a row, so each change of the selection has to repaint the viewport. No anchor,
 * or an anchor equal to the cursor, means nothing is selected.
 */
#include "Screens/Review/TranscriptSelection.h"

#include "Screens/Review/TranscriptRowDelegate.h"
#include "Screens/Review/TranscriptTurnsModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTextBoundaryFinder>

namespace velmo::app {

TranscriptSelection::TranscriptSelection(QListView* list, TranscriptRowDelegate* delegate)
    : QObject(list), list_(list), delegate_(delegate) {
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->viewport()->setCursor(Qt::IBeamCursor);
    // Key events reach the list itself and mouse events its viewport, so both need the filter.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

// Puts the two ends in reading order, as a drag may run upwards. Places compare by row first, then
// offset: anchor (2, 5) and cursor (1, 9) give (1, 9) as the start.
std::pair<TranscriptSelection::Place, TranscriptSelection::Place> TranscriptSelection::ordered() const {
    const Place anchor = anchor_.value_or(cursor_);
    return anchor < cursor_ ? std::pair{anchor, cursor_} : std::pair{cursor_, anchor};
}

// For a selection from (1, 4) to (3, 2), row 1 gives 4 to its length, row 2 its whole text and row
// 3 gives 0 to 2.
std::optional<std::pair<int, int>> TranscriptSelection::range(int row) const {
    if (!anchor_ || *anchor_ == cursor_)
        return std::nullopt;
    const auto [start, end] = ordered();
    if (row < start.row || row > end.row)
        return std::nullopt;
    const auto* model = list_->model();
    const int length = int(model->index(row, 0).data().toString().size());
    const int from = row == start.row ? start.offset : 0;
    const int to = row == end.row ? end.offset : length;
    // An empty turn, or a selection ending at offset 0 of this row, has no characters to
    // highlight.
    if (from >= to)
        return std::nullopt;
    return std::pair{from, to};
}

// Cuts the rows as range() does, but a row with no selected characters still adds an empty line,
// so a selection ending at offset 0 of a row ends with a line break.
QString TranscriptSelection::selectedText() const {
    if (!anchor_ || *anchor_ == cursor_)
        return {};
    const auto [start, end] = ordered();
    QStringList lines;
    for (int row = start.row; row <= end.row; ++row) {
        const QString text = list_->model()->index(row, 0).data().toString();
        const int from = row == start.row ? start.offset : 0;
        const int to = row == end.row ? end.offset : int(text.size());
        lines.append(text.mid(from, to - from));
    }
    return lines.join(u'\n');
}

// The end is a fixed place after the last character, so turns appended later are not included.
void TranscriptSelection::selectAll() {
    const int rows = list_->model()->rowCount();
    if (rows == 0)
        return clear();
    anchor_ = Place{0, 0};
    cursor_ = {rows - 1, int(list_->model()->index(rows - 1, 0).data().toString().size())};
    list_->viewport()->update();
}

void TranscriptSelection::clear() {
    // The cursor may keep its old place, because without an anchor it is not read as a selection.
    anchor_.reset();
    list_->viewport()->update();
}

void TranscriptSelection::copy() const {
    const QString text = selectedText();
    // Copying with nothing selected leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

std::optional<TranscriptSelection::Place> TranscriptSelection::placeAt(const QPoint& point) const {
    const auto* model = list_->model();
    const int rows = model->rowCount();
    if (rows == 0)
        return std::nullopt;
    QModelIndex index = list_->indexAt(point);
    if (!index.isValid()) {
        // Beyond the rows: before the first one or after the last one.
        const QModelIndex first = model->index(0, 0);
        // visualRect() is in viewport coordinates, so the first row's top is negative once the
        // list has scrolled past it.
        index = point.y() < list_->visualRect(first).top() ? first : model->index(rows - 1, 0);
    }
    return Place{index.row(), delegate_->textPosition(list_->visualRect(index), index, point)};
}

void TranscriptSelection::selectWordAt(const QPoint& point) {
    const auto place = placeAt(point);
    if (!place)
        return;
    const QString text = list_->model()->index(place->row, 0).data().toString();
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(place->offset);
    int start = place->offset;
    // Steps back unless the place is where a word starts. In "Hello world", offset 8 goes back to
    // 6 and selects "world"; offset 5, the end of "Hello", goes back to 0 and selects "Hello". The
    // finder returns -1 when no boundary is left, hence the lower bounds.
    if (!words.isAtBoundary() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        start = int(std::max<qsizetype>(0, words.toPreviousBoundary()));
    words.setPosition(start);
    const int end = int(std::max<qsizetype>(start, words.toNextBoundary()));
    anchor_ = Place{place->row, start};
    cursor_ = {place->row, end};
    list_->viewport()->update();
}

// A plain click leaves both ends equal, which drops the previous selection. A double click does
// not start a drag, so moving the mouse before its release keeps the word selected.
void TranscriptSelection::mouse(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return;
        if (const auto place = placeAt(point)) {
            anchor_ = *place;
            cursor_ = *place;
            dragging_ = true;
        }
        // Copy and Select All arrive as key events, which the list receives while it has the
        // focus.
        list_->setFocus(Qt::MouseFocusReason);
        break;
    case QEvent::MouseMove:
        if (!dragging_)
            return;
        if (const auto place = placeAt(point))
            cursor_ = *place;
        break;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return;
    case QEvent::MouseButtonDblClick:
        selectWordAt(point);
        return;
    default:
        return;
    }
    list_->viewport()->update();
}

bool TranscriptSelection::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (watched != list_->viewport())
            return false;
        mouse(static_cast<QMouseEvent*>(event));
        // The list's own item handling has nothing to select.
        return true;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the ShortcutOverride makes Qt send the keys on as a KeyPress instead of
            // triggering a shortcut bound to them elsewhere; the action itself waits for that
            // KeyPress, so it runs once.
            if (event->type() == QEvent::KeyPress) {
                if (key->matches(QKeySequence::Copy))
                    copy();
                else
                    selectAll();
            }
            event->accept();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace velmo::app
