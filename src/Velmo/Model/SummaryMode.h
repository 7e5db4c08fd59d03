#pragma once

namespace velmo::app {

// What a session's stored summary answer holds: notes, or coaching after a practice interview.
enum class SummaryMode { summary, practiceFeedback };

} // namespace velmo::app
