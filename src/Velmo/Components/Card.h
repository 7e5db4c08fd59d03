#pragma once

#include "Components/Metrics.h"

#include <QWidget>

class QVBoxLayout;

namespace velmo::app {

// A group on the control background with rounded corners and a thin separator-coloured border,
// stretched to the width it is offered; its content is a column with the given inner padding.
class Card : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;

    explicit Card(qreal padding, QWidget* parent = nullptr);

    // The column the content goes into.
    QVBoxLayout* contentLayout() const { return content_; }
    void addWidget(QWidget* widget);
    void setMetrics(const Metrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal padding_;
    Metrics metrics_;
    QVBoxLayout* content_;
};

} // namespace velmo::app
