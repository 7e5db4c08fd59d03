/*
 * Gives each mock-interview round a fixed English label, written separately from its stored name.
 */
#include "Models/PracticeRound.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(PracticeRound round) {
    switch (round) {
    case PracticeRound::technical:
        return u"Technical"_s;
    case PracticeRound::behavioural:
        return u"Behavioural"_s;
    case PracticeRound::mixed:
        return u"Mixed"_s;
    }
    // A new round needs its own case above, or it reaches undefined behaviour here.
    Q_UNREACHABLE();
}

} // namespace velmo::core
