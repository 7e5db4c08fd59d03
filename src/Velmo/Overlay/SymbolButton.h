#pragma once

#include "Components/Metrics.h"

#include <QAbstractButton>

namespace velmo::app {

// A plain button that is only a symbol in the secondary colour (the primary one while pressed),
// with `padding` points around it. `help` is the hover help and the accessibility label.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, qreal points, qreal padding, const QString& help,
                 QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setMetrics(const Metrics& metrics);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    qreal points_;
    qreal padding_;
    Metrics metrics_;
};

} // namespace velmo::app
