#pragma once

#include <QWidget>
#include <functional>

namespace velmo::app {

// The offer of a session for a meeting another application started: "Meeting started?", who uses
// the microphone, and the two choices. 312 points wide with its clear margin.
class MeetingPromptView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 300;
    static constexpr int margin = 6;

    MeetingPromptView(const QString& appName, std::function<void()> start, std::function<void()> dismiss,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
