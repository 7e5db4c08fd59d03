/*
 * Gives each kind of engine output a fixed English label, which can differ from its stored name:
 * followUp becomes "Another angle" and chat becomes "Ask".
 */
#include "Models/AIMessageKind.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(AIMessageKind kind) {
    switch (kind) {
    case AIMessageKind::answer:
        return u"Answer"_s;
    case AIMessageKind::followUp:
        return u"Another angle"_s;
    case AIMessageKind::screen:
        return u"Screen"_s;
    case AIMessageKind::chat:
        return u"Ask"_s;
    case AIMessageKind::summary:
        return u"Summary"_s;
    }
    Q_UNREACHABLE();
}

} // namespace velmo::core
