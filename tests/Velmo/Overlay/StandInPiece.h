#pragma once

#include "Components/PieceFrames.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace velmo::test {

// A piece of the overlay of one fixed size and colour, standing in for one a test does not need
// in full. It reports its frame like every interactive piece.
class StandInPiece : public QWidget {
public:
    StandInPiece(QSize size, QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {
        setFixedSize(size);
        app::PieceFrames::reportsPieceFrame(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor color_;
};

} // namespace velmo::test
