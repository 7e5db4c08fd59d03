#pragma once

#include "Components/TextLabel.h"

namespace velmo::app {

// A kit label whose digits all take the width of the font's widest digit, each centred in its
// cell, so a changing number ("9 / 12" becoming "10 / 12") does not make its text jitter. Qt
// cannot ask a font for its tabular figures, and the system font may draw proportional ones.
class TabularNumberLabel : public TextLabel {
    Q_OBJECT

public:
    explicit TabularNumberLabel(const QString& text, qreal points, QFont::Weight weight = QFont::Normal,
                                QWidget* parent = nullptr);

    // The width the text takes with its digits in equal cells.
    qreal textWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
