#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// One item of a Markdown list. Inline markup in `text` is kept.
struct MarkdownListItem {
    QString text;
    // Nesting depth from the indentation, 0 to 4.
    int level = 0;
    // The number written before an ordered item; absent for unordered items and for numerals that
    // are not plain decimal digits.
    std::optional<int> number;

    bool operator==(const MarkdownListItem&) const = default;
};

} // namespace velmo::core
