#pragma once

#include <Models/SessionKind.h>
#include <QString>

namespace velmo::app {

// The editor's texts that follow the session's kind beyond the kind's own labels: an interview has
// a company, a role and a job description; every other kind an organisation, the user's role and
// an agenda.
class SessionKindTexts {
public:
    SessionKindTexts() = delete;

    static QString companyLabel(core::SessionKind kind);
    static QString roleLabel(core::SessionKind kind);
    static QString briefingPlaceholder(core::SessionKind kind);
};

} // namespace velmo::app
