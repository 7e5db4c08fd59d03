#pragma once

#include <QAbstractButton>

namespace velmo::app {

// One navigation row of the sidebar: a symbol and a title, the whole row clickable, tinted and
// filled while selected.
class SidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 30;

    SidebarItem(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool selected_ = false;
};

} // namespace velmo::app
