#pragma once

#include <QScrollArea>

namespace velmo::app {

// A scroll area that scrolls only sideways and shows no scroll bars: it is as high as its widget
// wants to be, and as wide as it is laid out, down to nothing. Sideways wheel turns scroll it;
// vertical ones go on to whatever scrolls around it.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    // Gives the widget its ideal size again, after what it shows changed.
    void fitWidget();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace velmo::app
