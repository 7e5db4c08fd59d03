/*
 * Sets the window up once as floating or framed, then keeps the content widget at the panel's full
 * size, on setContent() and on each resize.
 */
#include "Overlay/OverlayPanel.h"

namespace velmo::app {

OverlayPanel::OverlayPanel(bool floating) : QWidget(nullptr), floating_(floating) {
    if (floating) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                       Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setWindowFlags(Qt::Window);
    }
    // The panel never becomes the active window; its controls explain themselves on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(title);
}

void OverlayPanel::setContent(QWidget* content) {
    content_ = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        // Changing the parent hides a widget, so it has to be shown again.
        content->show();
    }
}

// The returned widget has no parent, so deleting it falls to the caller. The result is null when
// there was no content or it has been deleted meanwhile, which the QPointer notices.
QWidget* OverlayPanel::takeContent() {
    QWidget* content = content_;
    if (content) {
        content->hide();
        content->setParent(nullptr);
    }
    content_ = nullptr;
    return content;
}

void OverlayPanel::resizeEvent(QResizeEvent*) {
    if (content_) {
        content_->setGeometry(rect());
    }
}

} // namespace velmo::app
