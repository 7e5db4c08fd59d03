#pragma once

#include <QWidget>

namespace velmo::app {

// A one-pixel line in the separator colour of the scheme it is drawn in.
class VerticalDivider : public QWidget {
    Q_OBJECT

public:
    explicit VerticalDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
