#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>
#include <optional>

namespace velmo::app {

// One symbol drawn at the size it has beside text of `fontPoints`, in a colour, centred in a frame
// (by default just the symbol's square), optionally on a rounded tile.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& symbol, qreal fontPoints, const Color& color, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    void setColor(const Color& color);
    // The frame in points; the symbol keeps its size inside it.
    void setFrameSize(const QSizeF& points);
    // A rounded tile filling the frame behind the symbol.
    void setTile(const Color& fill, qreal radius);
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tile {
        Color fill;
        qreal radius;
    };

    QString symbol_;
    qreal fontPoints_;
    Color color_;
    std::optional<QSizeF> frame_;
    std::optional<Tile> tile_;
    Metrics metrics_;
};

} // namespace velmo::app
