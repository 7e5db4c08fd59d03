#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

// Plain text that wraps at the width it is given onto at most `maxLines` lines; text beyond them
// is cut at the end of the last line with an ellipsis. Its height is that of the lines it shows.
// A selectable one lets the user select a passage with the mouse (a word with a double click) and
// copy it; the copy holds the text itself, with what the ellipsis hides when the selection runs
// past it.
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
    void setSelectable(bool selectable);
    // The selected part of the text, line separators as line breaks.
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A shown line and, for each of its characters and its end, the offset in the text.
    struct ShownLine {
        QString text;
        QList<int> sources;
    };
    QList<ShownLine> shownLines(int width) const;
    // The offset in the text nearest to `point`.
    int offsetAt(const QPoint& point) const;

    QString text_;
    qreal points_;
    QFont::Weight weight_;
    int maxLines_;
    Color color_;
    Metrics metrics_;
    bool selectable_ = false;
    bool dragging_ = false;
    int anchor_ = 0;
    int cursor_ = 0;
};

} // namespace velmo::app
