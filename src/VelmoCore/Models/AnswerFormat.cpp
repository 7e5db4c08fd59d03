/*
 * Supplies two fixed English texts for each answer format: a short title and a one-sentence
 * description.
 */
#include "Models/AnswerFormat.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(AnswerFormat format) {
    switch (format) {
    case AnswerFormat::bullets:
        return u"Bullet points"_s;
    case AnswerFormat::scriptAndBullets:
        return u"Script + bullets"_s;
    case AnswerFormat::script:
        return u"Full script"_s;
    }
    // Both switches name every enumerator and have no default, so a new format needs a case in
    // each; a value that falls through to here is undefined behaviour.
    Q_UNREACHABLE();
}

QString summary(AnswerFormat format) {
    switch (format) {
    case AnswerFormat::bullets:
        return u"Short points to glance at while you talk."_s;
    case AnswerFormat::scriptAndBullets:
        return u"A line to say first, then supporting points."_s;
    case AnswerFormat::script:
        return u"Complete sentences you can read out."_s;
    }
    Q_UNREACHABLE();
}

} // namespace velmo::core
