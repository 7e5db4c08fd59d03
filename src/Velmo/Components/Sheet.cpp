/*
 * Shows a dialog as a child widget above a dimming sibling. present() raises the backdrop first
 * and the sheet after it, then places the sheet; hideEvent() removes the backdrop and the parent's
 * event filter, whichever way the dialog was closed.
 */
#include "Components/Sheet.h"

#include <QEvent>
#include <QPainter>

namespace velmo::app {

namespace {

// Between the parent's top edge and the sheet.
constexpr int topGap = 12;

// Dims what lies under a sheet and takes the clicks meant for it.
class SheetBackdrop final : public QWidget {
public:
    explicit SheetBackdrop(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 56)); }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
};

} // namespace

Sheet::Sheet(QWidget* parent) : QDialog(parent) {
    // Qt::Widget replaces the window flags a QDialog starts with, which keeps the sheet inside its
    // parent. The explicit hide() below stops it from appearing together with the parent before
    // present() is called.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    hide();
}

void Sheet::present() {
    if (QWidget* host = parentWidget()) {
        // After a close the old backdrop is hidden but lives on until deleteLater() takes effect,
        // so an invisible one is replaced, not reused.
        if (!backdrop_ || !backdrop_->isVisible())
            backdrop_ = new SheetBackdrop(host);
        backdrop_->setGeometry(host->rect());
        backdrop_->show();
        backdrop_->raise();
        host->installEventFilter(this);
    }
    open();
    raise();
    place();
}

void Sheet::place() {
    const QWidget* host = parentWidget();
    if (!host)
        return;
    if (backdrop_)
        backdrop_->setGeometry(host->rect());
    // In a host of 600 x 400, a sheet of 400 x 395 goes to x = 100 and y = 5: the gap of 12
    // shrinks when there is too little height.
    const QSize size = this->size().boundedTo(host->size());
    move(std::max(0, (host->width() - size.width()) / 2),
         std::min(topGap, std::max(0, host->height() - size.height())));
}

bool Sheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QDialog::eventFilter(watched, event);
}

void Sheet::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (backdrop_) {
        backdrop_->hide();
        backdrop_->deleteLater();
    }
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void Sheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible())
        place();
}

} // namespace velmo::app
