#pragma once

#include <QLayout>
#include <optional>
#include <vector>

namespace velmo::app {

// A column of widgets from the top down, each as tall as it asks to be at the column's width (its
// height for that width, or else its size hint) and as wide as the column and its maximum width allow,
// with `spacing` between them. Unlike a box layout it never stretches or squeezes a widget to fill
// the height it is given. A new height travels up through nested layouts one event at a time, so
// for a moment a column is often given a few pixels too many or too few: a box layout then moves
// and resizes every widget in it, and they are all painted again, twice. Here a widget only moves
// when one above it changed, and what is left over stays empty below the last one. Its measures
// are kept until it is invalidated, and a widget that has a height for its width is asked nothing
// else: a label that wraps lays its text out again for every other measure. Once placed, it hints at
// the width it was given.
class BlockColumnLayout : public QLayout {
public:
    explicit BlockColumnLayout(QWidget* parent = nullptr);
    ~BlockColumnLayout() override;

    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    // The height `item` takes at `width`, and the width it takes of `width`.
    static int heightOf(const QLayoutItem& item, int width);
    static int widthOf(const QLayoutItem& item, int width);
    int gap() const;

    struct Entry {
        QLayoutItem* item;
        // Where the item was placed last: placing it there again is skipped, so that a pass over
        // a long column costs little for the widgets that stay where they are.
        QRect placed;
    };
    std::vector<Entry> entries_;
    // The width the column was last placed at (QLayout forgets its rectangle on invalidation).
    int placedWidth_ = -1;
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = -1;
    mutable std::optional<bool> hasHeightForWidth_;
    mutable std::optional<QSize> sizeHint_;
    mutable std::optional<QSize> minimumSize_;
};

} // namespace velmo::app
