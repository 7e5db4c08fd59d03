#pragma once

#include <QWidget>

namespace velmo::app {

class StepConnector;
class StepRow;
class TextLabel;

// The editor's left column: its title and what it is for, then the two step rows joined by a
// connector line that turns to the accent colour once the second step is reached.
class StepRail final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 220;

    explicit StepRail(QWidget* parent = nullptr);

    // "Create session" for a draft never stored, "Edit session" otherwise.
    void setDraftIsNew(bool isNew);
    void setStep(int step);

    TextLabel* title() const { return title_; }
    StepRow* row(int index) const { return index == 0 ? details_ : preferences_; }
    StepConnector* connector() const { return connector_; }

signals:
    void stepChosen(int step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* title_;
    StepRow* details_;
    StepConnector* connector_;
    StepRow* preferences_;
};

} // namespace velmo::app
