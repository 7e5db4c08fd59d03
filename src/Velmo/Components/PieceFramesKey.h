#pragma once

#include <QList>
#include <QRectF>
#include <vector>

namespace velmo::app {

// How the frames of the interactive pieces combine: each piece reports its frame in the panel's
// space (origin at the top-left of the panel's content, y downward), and the reports are joined
// in view order, a later report after the earlier ones.
class PieceFramesKey {
public:
    // One view of the tree: its frame in its parent's space, whether it reports its frame, whether
    // it is hidden (and with it everything inside it), and the views inside it in view order.
    struct Node {
        QRectF frame;
        bool isPiece = false;
        bool isHidden = false;
        std::vector<Node> children;
    };

    PieceFramesKey() = delete;

    // The frames the visible pieces in `root` report, in the space of `root`: a parent before the
    // views inside it, siblings in their order.
    static QList<QRectF> collect(const Node& root);
};

} // namespace velmo::app
