#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

class QUrl;

namespace velmo::app {

// The inline Markdown of one block (bold, italics, code spans, strike-through, links) as rich
// text for Qt's text renderer. Every character of the source is escaped, so text from a model
// never becomes markup of its own: no tags, no entities, no images. Only http, https and mailto
// links become anchors; any other link, and markup that does not close, stays as it was typed.
class InlineMarkdown {
public:
    struct Style {
        // The family of code spans.
        QString monospacedFamily;
        QColor link;
    };

    InlineMarkdown() = delete;

    // A fragment for a rich-text label: text with <b>, <i>, <s>, <span> and <a> elements.
    static QString html(QStringView text, const Style& style);
    // The links a user may open: http and https with a host, mailto with an address.
    static bool isClickable(const QUrl& url);
};

} // namespace velmo::app
