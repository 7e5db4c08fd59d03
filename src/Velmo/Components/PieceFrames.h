#pragma once

#include "Components/PieceFramesKey.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace velmo::app {

// The frames of the interactive pieces under one root widget (the overlay panel's content),
// combined by PieceFramesKey: in the root's space, in view order (siblings in stacking order),
// hidden ones left out. A widget becomes a piece with reportsPieceFrame(). The list is recomputed
// after any widget under the root moves, resizes, shows or hides, and announced when it changed.
class PieceFrames : public QObject {
    Q_OBJECT

public:
    explicit PieceFrames(QWidget* root);

    static void reportsPieceFrame(QWidget* piece);
    static bool isPiece(const QWidget* widget);
    // A widget that passes clicks (a piece on its way out) is still drawn, but it and everything in
    // it let the pointer through and report no frame.
    static void setPassesClicks(QWidget* widget, bool passes);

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
    // The widget tree under the root as the key combines it.
    PieceFramesKey::Node nodeOf(const QWidget* widget) const;

    QPointer<QWidget> root_;
    QList<QRectF> frames_;
    bool refreshPending_ = false;
};

} // namespace velmo::app
