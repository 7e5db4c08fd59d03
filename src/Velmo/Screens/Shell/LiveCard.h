#pragma once

#include <QWidget>

namespace velmo::core {
class LiveSession;
}

class QPushButton;

namespace velmo::app {

class AppModel;
class LineLimitedLabel;
class ProminentButton;
class TextLabel;

// The running session in the sidebar: a pulsing dot with the elapsed time, the session's name,
// and buttons that show its overlay and review or end it.
class LiveCard : public QWidget {
    Q_OBJECT

public:
    LiveCard(AppModel& model, core::LiveSession& live, QWidget* parent = nullptr);

    TextLabel* clockLabel() const { return clock_; }
    LineLimitedLabel* titleLabel() const { return title_; }
    QPushButton* showButton() const { return show_; }
    ProminentButton* endButton() const { return end_; }

signals:
    // "End" was pressed; whoever runs live sessions ends this one.
    void endRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateClock();
    void updateTitle();

    AppModel& model_;
    core::LiveSession& live_;
    TextLabel* clock_;
    LineLimitedLabel* title_;
    QPushButton* show_;
    ProminentButton* end_;
};

} // namespace velmo::app
