#pragma once

#include <QString>
#include <array>
#include <optional>

namespace velmo::app {

// The sections of a session's review, in the order of the tab selector.
enum class ReviewTab { notes, transcript, answers, details };

inline constexpr std::array<ReviewTab, 4> allReviewTabs = {ReviewTab::notes, ReviewTab::transcript,
                                                           ReviewTab::answers, ReviewTab::details};

// The tab's label, which also names it.
QString label(ReviewTab tab);
// The tab with exactly that label.
std::optional<ReviewTab> reviewTabFromLabel(const QString& label);

} // namespace velmo::app
