#pragma once

namespace velmo::core {

// The direction of a scroll request for the answer panel.
enum class ScrollDirection { up, down };

} // namespace velmo::core
