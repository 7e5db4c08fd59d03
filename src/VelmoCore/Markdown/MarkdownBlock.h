/*
 * Models a parsed block as a variant of six plain structs, so readers pick the kind with
 * std::get_if. The parser builds blocks through the static factories, which move their arguments
 * in, and MarkdownStream stores the results.
 */
#pragma once

#include "Markdown/MarkdownListItem.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace velmo::core {

// One block of a parsed Markdown document.
struct MarkdownBlock {
    struct Heading {
        int level = 1; // 1 to 6
        QString text;
        bool operator==(const Heading&) const = default;
    };
    struct Paragraph {
        QString text; // lines joined with single spaces
        bool operator==(const Paragraph&) const = default;
    };
    struct List {
        // Set by the item that opens the list; a nested item of the other kind leaves it as it is.
        bool ordered = false;
        std::vector<MarkdownListItem> items;
        bool operator==(const List&) const = default;
    };
    struct Code {
        // Absent when nothing follows the opening fence; otherwise the first word there, so
        // "```cpp title" gives "cpp".
        std::optional<QString> language;
        QString text; // lines between the fences, unchanged, joined with line feeds
        bool operator==(const Code&) const = default;
    };
    struct Quote {
        QString text; // lines joined with single spaces
        bool operator==(const Quote&) const = default;
    };
    struct Rule {
        bool operator==(const Rule&) const = default;
    };

    // A default-constructed block holds the first alternative, a level 1 heading with empty text.
    std::variant<Heading, Paragraph, List, Code, Quote, Rule> value;

    static MarkdownBlock heading(int level, QString text) { return {Heading{level, std::move(text)}}; }
    static MarkdownBlock paragraph(QString text) { return {Paragraph{std::move(text)}}; }
    static MarkdownBlock list(bool ordered, std::vector<MarkdownListItem> items) {
        return {List{ordered, std::move(items)}};
    }
    static MarkdownBlock code(std::optional<QString> language, QString text) {
        return {Code{std::move(language), std::move(text)}};
    }
    static MarkdownBlock quote(QString text) { return {Quote{std::move(text)}}; }
    static MarkdownBlock rule() { return {Rule{}}; }

    bool operator==(const MarkdownBlock&) const = default;
};

} // namespace velmo::core
