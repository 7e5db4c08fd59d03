#pragma once

#include <QPointer>
#include <QWidget>

namespace velmo::app {

// The overlay's window, holding one content widget that fills it. Floating, it is frameless and
// translucent, kept out of the window manager's hands (override-redirect on X11, so it is on every
// desktop and never moved) and shown without taking the focus; otherwise it is a normal window.
class OverlayPanel : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("TalkZaffo Overlay");

    // `floating` false gives a framed window, managed like any other, where the desktop has no
    // floating click-through panels.
    explicit OverlayPanel(bool floating);

    bool isFloating() const { return floating_; }
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    // Gives the content up without deleting it.
    QWidget* takeContent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool floating_;
    QPointer<QWidget> content_;
};

} // namespace velmo::app
