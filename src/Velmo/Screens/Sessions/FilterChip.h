#pragma once

#include <QAbstractButton>

namespace velmo::app {

// One filter of the sessions list: a capsule filled with the accent while selected. It is
// checkable so that assistive tools read the selection, but only the page sets that state.
class FilterChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int height = 26;

    explicit FilterChip(const QString& title, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QFont chipFont() const;
};

} // namespace velmo::app
