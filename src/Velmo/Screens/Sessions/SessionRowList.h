#pragma once

#include <Models/Session.h>
#include <QAbstractScrollArea>
#include <vector>

namespace velmo::app {

class AppModel;
class SessionRow;

// The scrolling column of session rows, 8 points apart with 24 points of margin left, right and
// below. Only the rows in view exist: a small pool of rows is placed and given sessions again as
// the list scrolls.
class SessionRowList : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 8;
    static constexpr int sideMargin = 24;
    static constexpr int bottomMargin = 24;

    explicit SessionRowList(AppModel& model, QWidget* parent = nullptr);

    // The rows to show: positions in `sessions`, which must outlive the next call.
    void setRows(const std::vector<core::Session>* sessions, std::vector<int> visible);
    // Gives every row in view its session again (the live session or the time changed).
    void refreshRows();
    int rowCount() const { return static_cast<int>(visible_.size()); }
    // The rows in view, top to bottom.
    std::vector<SessionRow*> rowsInView() const;

signals:
    void deleteRequested(const core::Session& session);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Placed {
        SessionRow* row;
        // Position in `visible_`, -1 while unused.
        int position;
    };

    void updateScrollRange();
    void placeRows();
    void fill(SessionRow& row, int position) const;

    AppModel& model_;
    const std::vector<core::Session>* sessions_ = nullptr;
    std::vector<int> visible_;
    std::vector<Placed> pool_;
};

} // namespace velmo::app
