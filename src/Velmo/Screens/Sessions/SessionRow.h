#pragma once

#include "Screens/Sessions/SessionRowState.h"

#include <Models/Session.h>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;

namespace velmo::app {

class AppModel;
class Badge;
class ProminentButton;
class RowMenuButton;
class SymbolView;
class TextLabel;

// One session of the sessions list: the kind tile, the title with its status badge, the subtitle,
// the primary button and the actions menu (also the context menu). A double click opens the
// session. The list reuses a row for another session with setSession().
class SessionRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 62;

    explicit SessionRow(AppModel& model, QWidget* parent = nullptr);

    // Shows `session`; `isLive`: it is the running session.
    void setSession(const core::Session& session, bool isLive, double now);
    const core::Session& session() const { return session_; }
    const SessionRowState& state() const { return state_; }
    bool isHovered() const { return hovered_; }

    TextLabel* titleLabel() const { return title_; }
    TextLabel* subtitleLabel() const { return subtitle_; }
    Badge* badge() const { return badge_; }
    // The shown one of "Start" (filled) and "Show" or "Review".
    QPushButton* primaryButton() const;
    RowMenuButton* menuButton() const { return menuButton_; }
    QMenu* actionsMenu() const { return menu_; }

signals:
    void deleteRequested(const core::Session& session);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildMenu();
    void placeChildren();
    void openSession();
    void showLive();

    AppModel& model_;
    core::Session session_;
    SessionRowState state_;
    bool hovered_ = false;

    SymbolView* tile_;
    TextLabel* title_;
    Badge* badge_;
    TextLabel* subtitle_;
    ProminentButton* start_;
    QPushButton* plain_;
    RowMenuButton* menuButton_;
    QMenu* menu_;
    QAction* openAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

} // namespace velmo::app
