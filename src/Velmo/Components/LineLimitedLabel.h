#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

// Plain text that wraps at the width it is given onto at most `maxLines` lines; text beyond them
// is cut at the end of the last line with an ellipsis. Its height is that of the lines it shows.
class LineLimitedLabel : public QWidget {
    Q_OBJECT

public:
    LineLimitedLabel(const QString& text, qreal points, QFont::Weight weight, int maxLines,
                     QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);
    QFont labelFont() const { return metrics_.font(points_, weight_); }
    // The lines shown at `width` pixels, the last one cut when the text goes on.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    qreal points_;
    QFont::Weight weight_;
    int maxLines_;
    Color color_;
    Metrics metrics_;
};

} // namespace velmo::app
