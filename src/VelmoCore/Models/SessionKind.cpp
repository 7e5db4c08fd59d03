/*
 * Gives the user-visible texts and the icon name for each conversation kind. The public functions
 * all go through one switch that builds the whole set of four strings and then keep the one they
 * need, so the texts of a kind stay together.
 */
#include "Models/SessionKind.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

struct KindTexts {
    QString title;
    QString symbolName;
    QString backgroundLabel;
    QString briefingLabel;
};

KindTexts textsOf(SessionKind kind) {
    switch (kind) {
    case SessionKind::interview:
        return {u"Job interview"_s, u"person.crop.rectangle.stack"_s, u"Your résumé / background"_s,
                u"Job description"_s};
    case SessionKind::meeting:
        return {u"Meeting"_s, u"person.3"_s, u"About you"_s, u"Agenda / context"_s};
    case SessionKind::sales:
        return {u"Sales call"_s, u"chart.line.uptrend.xyaxis"_s, u"Your product and pitch"_s,
                u"Prospect notes"_s};
    case SessionKind::presentation:
        return {u"Presentation / Q&A"_s, u"rectangle.on.rectangle.angled"_s, u"Your talk outline"_s,
                u"Audience and expected questions"_s};
    case SessionKind::general:
        return {u"General conversation"_s, u"bubble.left.and.bubble.right"_s, u"About you"_s, u"Context"_s};
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added. Reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

QString title(SessionKind kind) {
    return textsOf(kind).title;
}

QString symbolName(SessionKind kind) {
    return textsOf(kind).symbolName;
}

QString backgroundLabel(SessionKind kind) {
    return textsOf(kind).backgroundLabel;
}

QString briefingLabel(SessionKind kind) {
    return textsOf(kind).briefingLabel;
}

} // namespace velmo::core
