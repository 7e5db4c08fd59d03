/*
 * Turns a session into label and value pairs for display, reading it without changing it. Short
 * facts and long texts go into separate lists, and the answer settings are joined into a single
 * value.
 */
#include "Screens/Review/DetailRows.h"

#include "Screens/Review/ReviewCaptions.h"

namespace velmo::app {

// Returns four to six rows in display order, as only company and role can be left out.
QList<DetailRows::Row> DetailRows::rows(const core::Session& session) {
    QList<Row> rows{{QStringLiteral("Type"), core::title(session.kind)}};
    if (!session.company.isEmpty())
        rows.append({QStringLiteral("Company"), session.company});
    if (!session.role.isEmpty())
        rows.append({QStringLiteral("Role"), session.role});
    rows.append({QStringLiteral("Language"), ReviewCaptions::languageName(session.languageIdentifier)});
    rows.append({QStringLiteral("Answers"), answersValue(session)});
    rows.append({QStringLiteral("Transcript"),
                 session.saveTranscript ? QStringLiteral("Saved") : QStringLiteral("Not saved")});
    return rows;
}

// Holds up to three entries and may be empty. The first two labels depend on the session's kind.
QList<DetailRows::Row> DetailRows::longFields(const core::Session& session) {
    QList<Row> fields;
    if (!session.background.isEmpty())
        fields.append({core::backgroundLabel(session.kind), session.background});
    if (!session.briefing.isEmpty())
        fields.append({core::briefingLabel(session.kind), session.briefing});
    if (!session.extraInstructions.isEmpty())
        fields.append({QStringLiteral("AI instructions"), session.extraInstructions});
    return fields;
}

// Format, length and tone come in this order, joined by a spaced middle dot; STAR adds a fourth
// part only when it is on.
QString DetailRows::answersValue(const core::Session& session) {
    const QString dot = QStringLiteral(" \u00B7 ");
    QString value = core::title(session.answerFormat) + dot + core::title(session.answerLength) + dot +
                    core::title(session.answerTone);
    if (session.useSTAR)
        value += dot + QStringLiteral("STAR");
    return value;
}

} // namespace velmo::app
