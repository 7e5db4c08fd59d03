#include "Components/PieceFrames.h"

#include <QChildEvent>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmo::app {

namespace {

constexpr char pieceProperty[] = "velmoReportsPieceFrame";

} // namespace

PieceFrames::PieceFrames(QWidget* root) : QObject(root), root_(root) {
    watch(root);
    refresh();
}

void PieceFrames::reportsPieceFrame(QWidget* piece) {
    // The tracker above hears of it through the property-change event the widget receives.
    piece->setProperty(pieceProperty, true);
}

bool PieceFrames::isPiece(const QWidget* widget) {
    return widget->property(pieceProperty).toBool();
}

void PieceFrames::watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType()) {
            watch(static_cast<QWidget*>(child));
        }
    }
}

bool PieceFrames::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watch(static_cast<QWidget*>(child));
        }
        scheduleRefresh();
        break;
    }
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::DynamicPropertyChange:
        scheduleRefresh();
        break;
    default:
        break;
    }
    return false;
}

void PieceFrames::scheduleRefresh() {
    if (refreshPending_) {
        return;
    }
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) {
            refresh();
        }
    });
}

void PieceFrames::refresh() {
    refreshPending_ = false;
    if (!root_) {
        return;
    }
    QList<QRectF> frames;
    collect(root_, frames);
    if (frames != frames_) {
        frames_ = std::move(frames);
        emit framesChanged(frames_);
    }
}

void PieceFrames::collect(const QWidget* widget, QList<QRectF>& frames) const {
    if (widget != root_ && widget->isHidden()) {
        return;
    }
    if (isPiece(widget)) {
        frames.append(QRectF(widget->mapTo(root_, QPoint(0, 0)), QSizeF(widget->size())));
    }
    for (const QObject* child : widget->children()) {
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) {
            collect(static_cast<const QWidget*>(child), frames);
        }
    }
}

} // namespace velmo::app
