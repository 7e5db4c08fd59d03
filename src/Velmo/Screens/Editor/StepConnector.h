#pragma once

#include <QWidget>

namespace velmo::app {

// The bar between the rail's two step circles: the accent colour once the second step is reached,
// a muted grey before.
class StepConnector final : public QWidget {
    Q_OBJECT

public:
    explicit StepConnector(QWidget* parent = nullptr);

    void setReached(bool reached);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool reached_ = false;
};

} // namespace velmo::app
