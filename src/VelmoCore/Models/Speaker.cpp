/*
 * Gives the caption of each side: "You" for the microphone, "Them" for the system audio.
 */
#include "Models/Speaker.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString label(Speaker speaker) {
    switch (speaker) {
    case Speaker::me:
        return u"You"_s;
    case Speaker::them:
        return u"Them"_s;
    }
    Q_UNREACHABLE();
}

} // namespace velmo::core
