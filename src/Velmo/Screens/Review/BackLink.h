#pragma once

#include <QAbstractButton>

namespace velmo::app {

// A borderless link back to a list: "chevron.left" and the text, at 12.5 points in the secondary
// colour (the primary one while pressed).
class BackLink : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal points = 12.5;
    static constexpr qreal spacing = 3;

    explicit BackLink(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
