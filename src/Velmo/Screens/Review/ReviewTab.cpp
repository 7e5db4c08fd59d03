/*
 * Maps the review's tabs to their labels and back, using the one set of strings for both
 * directions.
 */
#include "Screens/Review/ReviewTab.h"

namespace velmo::app {

QString label(ReviewTab tab) {
    switch (tab) {
    case ReviewTab::notes:
        return QStringLiteral("AI notes");
    case ReviewTab::transcript:
        return QStringLiteral("Transcript");
    case ReviewTab::answers:
        return QStringLiteral("Answers");
    case ReviewTab::details:
        return QStringLiteral("Details");
    }
    return {};
}

std::optional<ReviewTab> reviewTabFromLabel(const QString& text) {
    // The comparison is exact and case-sensitive: "Answers" finds a tab, "answers" finds none.
    for (const auto tab : allReviewTabs)
        if (label(tab) == text)
            return tab;
    return std::nullopt;
}

} // namespace velmo::app
