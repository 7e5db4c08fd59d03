#pragma once

#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

class SymbolView;
class TextLabel;

// The session's running time beside a clock symbol, in the secondary colour ("12:05",
// "1:00:00"); one accessibility element, "Session time 12:05".
class SessionClock : public QWidget {
    Q_OBJECT

public:
    explicit SessionClock(QWidget* parent = nullptr);

    // Seconds since the session started; shown rounded to whole seconds.
    void setElapsed(double seconds);
    QString text() const;
    void setMetrics(const Metrics& metrics);

private:
    SymbolView* symbol_;
    TextLabel* time_;
};

} // namespace velmo::app
