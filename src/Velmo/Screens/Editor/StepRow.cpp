/*
 * Draws one step of the rail from two numbers, its own index and the current step; whether it is
 * reached or current is worked out from them on each use. setCurrentStep changes the step and
 * brings the check, the layout and the picture into line with it. sizeHint and paintEvent share
 * titleFont, so the title is measured in the weight it is drawn in.
 */
#include "Screens/Editor/StepRow.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

constexpr int gap = 10;
constexpr qreal titlePoints = 13;

} // namespace

StepRow::StepRow(int index, const QString& title, QWidget* parent) : QAbstractButton(parent), index_(index) {
    setText(title);
    setAccessibleName(title);
    // Checked stands for the current step, which assistive technology reads as selected.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepRow::setCurrentStep(int step) {
    // Stored first, because isCurrent below compares against it.
    current_ = step;
    // A click toggles the check before the step is set; the step decides it.
    setChecked(isCurrent());
    // The title is wider in semibold, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QFont StepRow::titleFont() const {
    return Metrics().font(titlePoints, isCurrent() ? QFont::DemiBold : QFont::Normal);
}

// A title 60.2 wide needs 24 + 10 + 61 = 95.
QSize StepRow::sizeHint() const {
    const qreal title = QFontMetricsF(titleFont()).horizontalAdvance(text());
    return {circleSide + gap + int(std::ceil(title)), circleSide};
}

void StepRow::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically if the row is taller than the circle: a height of 30 puts its top at 3.
    const QRectF circle(0, (height() - circleSide) / 2.0, circleSide, circleSide);
    painter.setPen(Qt::NoPen);
    // Earlier steps stay accented: at step 1, row 0 keeps its accent circle but has a title of
    // normal weight.
    painter.setBrush(isReached() ? Theme::accent().resolved(scheme)
                                 : Theme::secondary().withOpacity(0.18).resolved(scheme));
    painter.drawEllipse(circle);
    painter.setPen(isReached() ? QColor(Qt::white) : Theme::secondary().resolved(scheme));
    painter.setFont(Metrics().font(12, QFont::DemiBold));
    painter.drawText(circle, Qt::AlignCenter, QString::number(index_ + 1));

    painter.setPen(Theme::primary().resolved(scheme));
    painter.setFont(titleFont());
    const QRectF title(circleSide + gap, 0, width() - circleSide - gap, height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace velmo::app
