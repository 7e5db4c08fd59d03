#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace velmo::app {

// The frames of the interactive pieces under one root widget (the overlay panel's content), in the
// root's space: origin at its top-left, y downward. A widget becomes a piece with
// reportsPieceFrame(); the list follows the pieces in view order (a parent before its children,
// siblings in stacking order) and leaves out hidden ones. It is recomputed after any widget
// under the root moves, resizes, shows or hides, and announced when it changed.
class PieceFrames : public QObject {
    Q_OBJECT

public:
    explicit PieceFrames(QWidget* root);

    static void reportsPieceFrame(QWidget* piece);
    static bool isPiece(const QWidget* widget);

    const QList<QRectF>& frames() const { return frames_; }
    // Recomputes at once instead of after the pending events.
    void refresh();

signals:
    void framesChanged(const QList<QRectF>& frames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void scheduleRefresh();
    void collect(const QWidget* widget, QList<QRectF>& frames) const;

    QPointer<QWidget> root_;
    QList<QRectF> frames_;
    bool refreshPending_ = false;
};

} // namespace velmo::app
