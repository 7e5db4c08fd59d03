#pragma once

#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

class MarkdownText;

// A Markdown quote: its text in the secondary colour beside a rounded accent bar as tall as the
// text.
class MarkdownQuoteView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal barWidth = 3;
    static constexpr qreal barSpacing = 9;
    static constexpr qreal barRadius = 1.5;
    static constexpr qreal barOpacity = 0.7;

    MarkdownQuoteView(const QString& markdown, qreal fontSize, const Metrics& metrics,
                      QWidget* parent = nullptr);

    MarkdownText* text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Metrics metrics_;
    MarkdownText* text_;
};

} // namespace velmo::app
