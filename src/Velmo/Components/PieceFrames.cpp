/*
 * Keeps the list of interactive frames under a root widget current. An event filter on the widgets
 * of the tree turns moves, resizes, visibility and property changes into one deferred refresh.
 * That refresh copies the tree into nodes, lets PieceFramesKey combine them and emits
 * framesChanged only when the result differs.
 */
#include "Components/PieceFrames.h"

#include <QChildEvent>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmo::app {

namespace {

constexpr char pieceProperty[] = "velmoReportsPieceFrame";
constexpr char passesProperty[] = "velmoPassesClicks";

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

void PieceFrames::setPassesClicks(QWidget* widget, bool passes) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, passes);
    // As above, the property change is what the tracker hears.
    widget->setProperty(passesProperty, passes);
}

// Recursion covers the children already present, ChildAdded the later ones. Watching a widget
// twice does no harm, as Qt keeps one entry per filter object.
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
        // The child may still be inside its constructor here, so its frame is read later.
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
    // A zero timer lets a layout pass that moves ten widgets end in one recomputation. If
    // refresh() is called directly in between, the cleared flag makes the timer do nothing.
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
    QList<QRectF> frames = PieceFramesKey::collect(nodeOf(root_));
    if (frames != frames_) {
        frames_ = std::move(frames);
        emit framesChanged(frames_);
    }
}

PieceFramesKey::Node PieceFrames::nodeOf(const QWidget* widget) const {
    // isHidden() reads a widget's own flag, not its ancestors', and the root's state is ignored,
    // so frames can be collected before the window is first shown.
    const bool left = widget->isHidden() || widget->property(passesProperty).toBool();
    PieceFramesKey::Node node{QRectF(widget->geometry()), isPiece(widget), widget != root_ && left, {}};
    if (node.isHidden) {
        return node;
    }
    for (const QObject* child : widget->children()) {
        // Child windows have their geometry in screen coordinates, which cannot be added to the
        // parent's origin.
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) {
            node.children.push_back(nodeOf(static_cast<const QWidget*>(child)));
        }
    }
    return node;
}

} // namespace velmo::app
