#include "Components/LineLimitedLabel.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace velmo::app {

LineLimitedLabel::LineLimitedLabel(const QString& text, qreal points, QFont::Weight weight, int maxLines,
                                   QWidget* parent)
    : QWidget(parent), text_(text), points_(points), weight_(weight), maxLines_(std::max(1, maxLines)),
      color_(Theme::primary()) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

void LineLimitedLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void LineLimitedLabel::setColor(const Color& color) {
    color_ = color;
    update();
}

void LineLimitedLabel::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QStringList LineLimitedLabel::lines(int width) const {
    const QFont font = labelFont();
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        if (shown.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut to the width.
            const QString rest = text_.mid(line.textStart()).simplified();
            shown.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, std::max(1, width)));
            break;
        }
        shown.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown;
}

int LineLimitedLabel::heightForWidth(int width) const {
    const qsizetype count = text_.isEmpty() ? 0 : lines(width).size();
    return int(std::ceil(count * QFontMetricsF(labelFont()).lineSpacing()));
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF font(labelFont());
    const int natural = int(std::ceil(font.horizontalAdvance(text_)));
    return {natural, heightForWidth(natural)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    return {0, int(std::ceil(QFontMetricsF(labelFont()).lineSpacing()))};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(color_.resolved(SchemePalette::schemeOf(this)));
    qreal y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

} // namespace velmo::app
