/*
 * These tests check how InlineMarkdown turns one run of markdown into the HTML subset that Qt
 * displays. Recognised markup is compared with the exact HTML expected. For text that must stay
 * literal, the tests look for unwanted tags and then pass the HTML through QTextDocument to
 * compare what a reader would see. A separate table covers which addresses count as clickable.
 */
#include "Components/InlineMarkdown.h"
#include "support/QStringPrinter.h"

#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using velmo::app::InlineMarkdown;

namespace {

// Shared by the tests: the family appears in code spans, and the colour in links as #149a7c.
const InlineMarkdown::Style style{QStringLiteral("Mono"), QColor(0x14, 0x9A, 0x7C)};

// What a reader sees of the rich text: Qt's own reading of it, as plain text.
QString shownText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

TEST(InlineMarkdownTest, MarkupBecomesItsElements) {
    // The comparison is exact, so attribute order and quoting matter. Escaping shows in two rows:
    // < inside code becomes &lt;, and & inside a link's address becomes &amp;.
    const struct {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"**bold** and __bold__", "<b>bold</b> and <b>bold</b>"},
        {"*italic* and _italic_", "<i>italic</i> and <i>italic</i>"},
        {"***both***", "<b><i>both</i></b>"},
        {"**bold with *italic* inside**", "<b>bold with <i>italic</i> inside</b>"},
        {"~~struck~~", "<s>struck</s>"},
        {"`a < b`", "<span style=\"font-family:'Mono'\">a &lt; b</span>"},
        {"``code with ` inside``", "<span style=\"font-family:'Mono'\">code with ` inside</span>"},
        {"`**not bold**`", "<span style=\"font-family:'Mono'\">**not bold**</span>"},
        {"[the docs](https://example.com/a?b=1&c=2)",
         "<a href=\"https://example.com/a?b=1&amp;c=2\" style=\"color:#149a7c; text-decoration:none\">the "
         "docs</a>"},
        {"[**bold** link](mailto:someone@example.com)",
         "<a href=\"mailto:someone@example.com\" style=\"color:#149a7c; text-decoration:none\"><b>bold</b> "
         "link</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(InlineMarkdown::html(QString::fromUtf8(c.markdown), style), QString::fromUtf8(c.html));
    }
}

TEST(InlineMarkdownTest, WhatDoesNotCloseOrIsNotMarkupStaysAsTyped) {
    for (const char* typed : {"**unclosed bold", "an *unclosed italic", "snake_case_name and __init__s",
                              "2 * 3 * 4", "`unclosed code", "[no address]", "[broken](", "a ~single~ tilde",
                              "\\*escaped\\*", "* spaced *", "****four****"}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromUtf8(typed);
        const QString html = InlineMarkdown::html(text, style);
        // Typed text is escaped, so a raw < could only come from a generated tag.
        EXPECT_FALSE(html.contains(u'<')) << html.toStdString();
        QString expected = text;
        // The one input whose shown text differs from what was typed: the backslashes are consumed
        // and the asterisks remain without making italics.
        if (text.startsWith(u'\\')) {
            expected = QStringLiteral("*escaped*");
        }
        EXPECT_EQ(shownText(html), expected);
    }
}

TEST(InlineMarkdownTest, ModelTextNeverBecomesMarkupAndOnlyWebAndMailLinksAreAnchors) {
    for (const char* typed :
         {"<img src=file:///etc/passwd>", "[x](file:///etc/passwd)", "[x](javascript:alert(1))",
          "<a href=\"https://example.com\">a</a>", "&amp; &lt;b&gt; &#60;", "[x](data:text/html,hi)",
          "[x](https://)", "[x](qrc:/symbols/xmark.svg)", "**<script>alert(1)</script>**"}) {
        SCOPED_TRACE(typed);
        const QString text = QString::fromUtf8(typed);
        const QString html = InlineMarkdown::html(text, style);
        EXPECT_FALSE(html.contains(QStringLiteral("<a "))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
        const QString shown = shownText(html);
        // Only the script input starts with asterisks. Its bold markers are real markup and
        // disappear, so two characters are cut from each end, 29 down to 25, and the tag between
        // them must show literally.
        if (text.startsWith(QStringLiteral("**"))) {
            EXPECT_EQ(shown, text.mid(2, text.size() - 4));
        } else {
            // This includes the typed entities: &amp; must appear as those five characters, so its
            // ampersand has to be escaped again.
            EXPECT_EQ(shown, text);
        }
    }
}

TEST(InlineMarkdownTest, ClickableAddresses) {
    const struct {
        const char* address;
        bool clickable;
    } cases[] = {
        {"https://example.com", true}, {"http://example.com/path", true},
        {"HTTPS://EXAMPLE.COM", true}, {"mailto:someone@example.com", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"https://", false},           {"mailto:", false},
        {"ftp://example.com", false},  {"data:text/html,hi", false},
        {"/etc/passwd", false},        {"example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(InlineMarkdown::isClickable(QUrl(QString::fromUtf8(c.address))), c.clickable);
    }
}

} // namespace
