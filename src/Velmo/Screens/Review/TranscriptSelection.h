#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <utility>

class QListView;
class QMouseEvent;

namespace velmo::app {

class TranscriptRowDelegate;

// The text the user selects in the review's transcript: a drag with the mouse from one place in a
// turn's text to another, across rows if need be, a word on a double click, or every turn with
// Select All. Copy puts the selected text on the clipboard, one turn to a line. The list draws
// only its visible rows, so the selection is kept as two places in the turns, not as widgets.
class TranscriptSelection : public QObject {
    Q_OBJECT

public:
    struct Place {
        int row = 0;
        int offset = 0;
        auto operator<=>(const Place&) const = default;
    };

    TranscriptSelection(QListView* list, TranscriptRowDelegate* delegate);

    // The selected characters of the row's text, as start and end offsets; none when the row has
    // none selected.
    std::optional<std::pair<int, int>> range(int row) const;
    QString selectedText() const;
    void selectAll();
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<Place> placeAt(const QPoint& point) const;
    void mouse(QMouseEvent* event);
    void selectWordAt(const QPoint& point);
    void copy() const;
    std::pair<Place, Place> ordered() const;

    QListView* list_;
    TranscriptRowDelegate* delegate_;
    std::optional<Place> anchor_;
    Place cursor_;
    bool dragging_ = false;
};

} // namespace velmo::app
