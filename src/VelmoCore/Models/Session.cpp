/*
 * Works out a session's display title and running time, and converts the session to and from JSON.
 * Enumerations are written by their stored names, so reordering the enumerators leaves saved
 * records readable. The start and end times are optional throughout: they are left out of the JSON
 * when unset, and duration() has a rule for each being absent.
 */
#include "Models/Session.h"

#include "Models/JsonFields.h"
#include "Text/TextRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace velmo::core {

// Takes the first that is not blank: the title, then role and company, then a text made from the
// kind. Role "Engineer" and company "Acme" give "Engineer at Acme"; with only one of them set,
// that one stands alone.
QString Session::displayTitle() const {
    if (QString trimmedTitle = text::trimmed(title); !trimmedTitle.isEmpty()) {
        return trimmedTitle;
    }
    const QString trimmedRole = text::trimmed(role);
    const QString trimmedCompany = text::trimmed(company);
    if (!trimmedRole.isEmpty() && !trimmedCompany.isEmpty()) {
        return trimmedRole + u" at "_s + trimmedCompany;
    }
    if (!trimmedRole.isEmpty()) {
        return trimmedRole;
    }
    if (!trimmedCompany.isEmpty()) {
        return trimmedCompany;
    }
    // Qualified: the member `title` hides the kind's title function.
    return u"Untitled "_s + text::lowercased(velmo::core::title(kind));
}

// `now` must use the same unit and origin as the stored times, and counts only while endedAt is
// unset. Started at 100 with now 160 gives 60; once endedAt is 130 the result stays 30.
double Session::duration(double now) const {
    if (!startedAt) {
        return 0;
    }
    // An end before the start, as after a clock change, gives 0 and not a negative length.
    return std::max(0.0, endedAt.value_or(now) - *startedAt);
}

nlohmann::json toJson(const Session& session) {
    auto json = nlohmann::json::object({
        {"id", session.id.toStdString()},
        {"title", session.title.toStdString()},
        {"kind", name(session.kind).toStdString()},
        {"company", session.company.toStdString()},
        {"role", session.role.toStdString()},
        {"background", session.background.toStdString()},
        {"briefing", session.briefing.toStdString()},
        {"extraInstructions", session.extraInstructions.toStdString()},
        {"languageIdentifier", session.languageIdentifier.toStdString()},
        {"answerLength", name(session.answerLength).toStdString()},
        {"answerFormat", name(session.answerFormat).toStdString()},
        {"answerTone", name(session.answerTone).toStdString()},
        {"useSTAR", session.useSTAR},
        {"saveTranscript", session.saveTranscript},
        {"status", name(session.status).toStdString()},
        {"createdAt", session.createdAt},
    });
    // Tested for presence and not for value, so a time of 0 is still written.
    if (session.startedAt) {
        json["startedAt"] = *session.startedAt;
    }
    if (session.endedAt) {
        json["endedAt"] = *session.endedAt;
    }
    return json;
}

Expected<Session, JsonDecodeError> sessionFromJson(const nlohmann::json& json) {
    JsonFields fields(json);
    // Fields are read in this order, and the first failure decides the error. Enumeration names
    // are case-sensitive: "FORMAL" for the tone gives: The JSON key "answerTone" names no known
    // value: "FORMAL".
    Session session{
        .id = fields.string("id"),
        .title = fields.string("title"),
        .kind = fields.enumeration<SessionKind>("kind"),
        .company = fields.string("company"),
        .role = fields.string("role"),
        .background = fields.string("background"),
        .briefing = fields.string("briefing"),
        .extraInstructions = fields.string("extraInstructions"),
        .languageIdentifier = fields.string("languageIdentifier"),
        .answerLength = fields.enumeration<AnswerLength>("answerLength"),
        .answerFormat = fields.enumeration<AnswerFormat>("answerFormat"),
        .answerTone = fields.enumeration<AnswerTone>("answerTone"),
        .useSTAR = fields.boolean("useSTAR"),
        .saveTranscript = fields.boolean("saveTranscript"),
        .status = fields.enumeration<SessionStatus>("status"),
        .createdAt = fields.number("createdAt"),
        .startedAt = fields.optionalNumber("startedAt"),
        .endedAt = fields.optionalNumber("endedAt"),
    };
    // The reads above do not stop at a failure, so the session may hold placeholder values until
    // this check; it is returned only if no read failed.
    return fields.result(std::move(session));
}

} // namespace velmo::core
