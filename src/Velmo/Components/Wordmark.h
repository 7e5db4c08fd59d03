#pragma once

#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

// The display name on one line, bold: "Talk" in the text colour, then "Zaffo" in the accent.
// Read by accessibility software as the single word.
class Wordmark : public QWidget {
    Q_OBJECT

public:
    static inline const QString leading = QStringLiteral("Talk");
    static inline const QString trailing = QStringLiteral("Zaffo");

    explicit Wordmark(qreal fontSize, QWidget* parent = nullptr);

    void setFontSize(qreal fontSize);
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont markFont() const;

    qreal fontSize_;
    Metrics metrics_;
};

} // namespace velmo::app
