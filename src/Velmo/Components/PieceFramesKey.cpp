/*
 * Walks the node tree depth first and adds up the parents' origins, so that each piece's frame
 * lands in the root's space.
 */
#include "Components/PieceFramesKey.h"

namespace velmo::app {

namespace {

void collectInto(const PieceFramesKey::Node& node, QPointF origin, QList<QRectF>& frames) {
    if (node.isHidden) {
        return;
    }
    // Frames are relative to the parent: a child at (5, 5) in a parent at (10, 20) lands at (15,
    // 25).
    const QRectF frame = node.frame.translated(origin);
    if (node.isPiece) {
        frames.append(frame);
    }
    for (const PieceFramesKey::Node& child : node.children) {
        collectInto(child, frame.topLeft(), frames);
    }
}

} // namespace

QList<QRectF> PieceFramesKey::collect(const Node& root) {
    QList<QRectF> frames;
    if (root.isHidden) {
        return frames;
    }
    // The space starts at the root's own top-left corner.
    if (root.isPiece) {
        frames.append(QRectF(QPointF(0, 0), root.frame.size()));
    }
    for (const Node& child : root.children) {
        collectInto(child, QPointF(0, 0), frames);
    }
    return frames;
}

} // namespace velmo::app
