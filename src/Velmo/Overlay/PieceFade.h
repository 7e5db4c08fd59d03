#pragma once

#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace velmo::app {

class FadeEffect;

// Fades one overlay piece in as it appears and out before it goes, ease-out over the overlay's
// fade time, optionally growing from a slightly smaller scale about its centre and shrinking back.
// On its way out the piece is still drawn but passes clicks (PieceFrames::setPassesClicks). The
// effect is taken off once a fade ends, so a piece at rest is drawn as it is. Lives as long as
// the piece; main thread only.
class PieceFade : public QObject {
    Q_OBJECT

public:
    // The scale a piece fading in starts from, 1 for a plain fade.
    PieceFade(QWidget* piece, qreal fromScale = 1);

    // Shows the piece at once and fades it in, or fades it out and then hides it. Nothing when
    // it already is, or is on its way, where `shown` asks.
    void setShown(bool shown);
    void fadeIn();
    void fadeOut();

    bool isFading() const;
    bool isLeaving() const { return leaving_; }

signals:
    // The piece has faded out and is hidden now.
    void fadedOut();

private:
    // Fades from `from` to `to` (0 gone, 1 at rest) over the part of the fade time the way takes.
    void run(qreal from, qreal to);
    void apply(qreal progress);
    void finish();

    QWidget* piece_;
    qreal fromScale_;
    bool leaving_ = false;
    QPointer<FadeEffect> effect_;
    QVariantAnimation* animation_;
};

} // namespace velmo::app
