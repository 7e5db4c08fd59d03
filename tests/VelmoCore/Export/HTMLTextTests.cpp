/*
 * Feeds HTML fragments to HTMLText and compares the plain text that comes back. Tables of cases go
 * through expectPlainText, which converts each row twice, with the default limits and with
 * scanOnly, so a pattern and its linear scan have to change together. The tables cover line
 * structure, dropped blocks and entity decoding in turn. The last two tests turn to size: pages
 * with very many repeated openers, and the cap on the input length.
 */
#include "Export/HTMLText.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

// Limits so small that every pass falls back to its linear scan.
constexpr text::RegularExpression::Limits scanOnly{1, 1};

struct Case {
    const char* name;
    QString html;
    QString text;
};

// Each case runs through the matchers and through the linear scans: both must give the same text.
void expectPlainText(const Case& c) {
    // These checks are not fatal, so a row that fails here still shows whether the scan agrees,
    // and later rows still run.
    EXPECT_EQ(HTMLText::plainText(c.html), c.text) << c.name;
    EXPECT_EQ(HTMLText::plainText(c.html, scanOnly), c.text) << c.name << " (scans)";
}

TEST(HTMLText, KeepsLineStructure) {
    // Paragraphs and other blocks are set apart by an empty line, list items and table rows by a
    // single line break, and table cells by nothing, so cells a and b give "ab". Line breaks in
    // the source count as plain white space. Tag names have to match whole: pre is not p, and
    // divider is not div.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"paragraphs", QStringLiteral("<p>Hello</p><p>World</p>"), QStringLiteral("Hello\n\nWorld")},
        {"list items", QStringLiteral("<ul><li>One</li><li class=\"x\">Two</li></ul>"),
         QStringLiteral("\u2022 One\n\u2022 Two")},
        {"line breaks in every form", QStringLiteral("a<br>b<BR/>c<br class=x >d"),
         QStringLiteral("a\nb\nc\nd")},
        {"table rows", QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
         QStringLiteral("ab\nc")},
        {"block tags open and close", QStringLiteral("<div>a</div><H2>b</H2><blockquote>c</blockquote>"),
         QStringLiteral("a\n\nb\n\nc")},
        {"a longer name is not a block tag", QStringLiteral("x<pre>y</pre><divider>z"),
         QStringLiteral("xyz")},
        {"white space and line breaks collapse", QStringLiteral("many   spaced\n\n\nwords\there"),
         QStringLiteral("many spaced words here")},
        {"no leading or doubled empty lines", QStringLiteral("<p></p><p></p>text<p></p><p></p><p>end"),
         QStringLiteral("text\n\nend")},
        {"tags removed, a lone angle bracket kept", QStringLiteral("<span a=\"1\">x</span> <> 3 < 4"),
         QStringLiteral("x <> 3 < 4")},
        {"header is a block tag, not a head", QStringLiteral("<header>top</header>body"),
         QStringLiteral("top\n\nbody")},
    };
    for (const auto& c : cases) {
        expectPlainText(c);
    }
}

TEST(HTMLText, DropsScriptsStylesAndOtherBlocks) {
    // A dropped block needs its closing tag. Without one only the script tag itself goes and its
    // body stays as text, while an unclosed comment stays complete with its opener. A dropped
    // comment still separates words, which is why the last comment row gives "a b c" and not
    // "abc".
    const Case cases[] = {
        {"script holding a tag", QStringLiteral("<script>var p = '<p>';</script>Text"),
         QStringLiteral("Text")},
        {"upper case script with attributes and a spaced closing tag",
         QStringLiteral("<SCRIPT type=\"text/javascript\">x()</script >Text"), QStringLiteral("Text")},
        {"every dropped block",
         QStringLiteral(
             "<head><title>T</title></head><style>b{}</style><noscript>n</noscript><svg><path/></svg>"
             "<template>t</template><iframe src=x>i</iframe>Body"),
         QStringLiteral("Body")},
        {"comments", QStringLiteral("a<!-- <p>hidden</p> -->b<!---->c"), QStringLiteral("a b c")},
        {"an unclosed script keeps its text", QStringLiteral("<script>var x;<b>Text"),
         QStringLiteral("var x;Text")},
        {"an unclosed comment stays", QStringLiteral("a<!-- b"), QStringLiteral("a<!-- b")},
        {"a script closed twice ends at the first", QStringLiteral("<script>a</script>b</script>c"),
         QStringLiteral("bc")},
    };
    for (const auto& c : cases) {
        expectPlainText(c);
    }
}

TEST(HTMLText, DecodesEntitiesAfterTags) {
    // Entities are decoded once, after the tags are gone: an escaped p tag comes out as literal
    // text, and "&amp;lt;" stops at "&lt;". White space and line ends are tidied after decoding,
    // so no-break spaces and line feeds from references collapse too. CR LF counts as one line
    // end, but LF followed by CR counts as two and leaves an empty line.
    const Case cases[] = {
        {"decimal and hexadecimal", QStringLiteral("&#65;&#x42;"), QStringLiteral("AB")},
        {"upper-case X, surrogates, beyond Unicode and 32 bits stay",
         QStringLiteral("&#X42; &#xD800; &#x110000; &#4294967296; &#1a;"),
         QStringLiteral("&#X42; &#xD800; &#x110000; &#4294967296; &#1a;")},
        {"NUL and non-characters become the replacement character",
         QStringLiteral("a&#0;b&#xFFFE;c&#xfdd0;d"), QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd")},
        {"no-break spaces collapse and trim", QStringLiteral("&nbsp;&nbsp;word&nbsp; &nbsp;end"),
         QStringLiteral("word end")},
        {"escaped entity decoded once", QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
        {"named entities match case-insensitively", QStringLiteral("&LT;b&GT; caf&EACUTE; &Amp;"),
         QStringLiteral("<b> caf\u00e9 &")},
        {"the named table",
         QStringLiteral("&quot;&apos;&#39;&rsquo;&lsquo;&rdquo;&ldquo;&ndash;&mdash;&hellip;"
                        "&bull;&copy;&reg;&trade;"),
         QStringLiteral("\"''\u2019\u2018\u201d\u201c\u2013\u2014\u2026\u2022\u00a9\u00ae\u2122")},
        {"markup written as entities is text", QStringLiteral("&lt;p&gt;literal&lt;/p&gt;"),
         QStringLiteral("<p>literal</p>")},
        {"line feeds from references split lines", QStringLiteral("a&#10;&#10;&#10;b&#13;&#10;c&#x2028;d"),
         QStringLiteral("a\n\nb\nc\nd")},
        {"CR LF from references is one line end",
         QStringLiteral("a&#13;&#10;b&#13;&#10;&#13;&#10;c&#13;d&#10;&#13;e&#x0D;&#x0A;f"),
         QStringLiteral("a\nb\n\nc\nd\n\ne\nf")},
    };
    for (const auto& c : cases) {
        expectPlainText(c);
    }
    // Called directly, decodeEntities leaves a real tag character alone and still decodes one
    // level only: "&amp;amp;" gives "&amp;".
    EXPECT_EQ(HTMLText::decodeEntities(QStringLiteral("x &lt;p&gt; &#x41;&amp;amp;")),
              QStringLiteral("x <p> A&amp;"));
    EXPECT_EQ(HTMLText::decodeEntities(QStringLiteral("&#x41;&#0;"), scanOnly), QStringLiteral("A\uFFFD"));
}

QString repeated(QStringView piece, int count) {
    return piece.toString().repeated(count);
}

// Pages that make the patterns backtrack over the whole text at every candidate.
TEST(HTMLText, PathologicalPagesStillGiveText) {
    // Where the repeated piece survives, chopped(1) takes off the last space, because the result
    // is trimmed. The script row holds three million characters before its closing tag, so it
    // passes only while maximumInputLength is larger than that; otherwise the cap would cut the
    // closing tag off and the body would stay as text.
    const Case cases[] = {
        {"unclosed comments", repeated(u"<!--x ", 100000), repeated(u"<!--x ", 100000).chopped(1)},
        {"unclosed scripts", repeated(u"<script>x ", 100000), repeated(u"x ", 100000).chopped(1)},
        {"list openers without a bracket", repeated(u"<li ", 100000), repeated(u"<li ", 100000).chopped(1)},
        {"deep nesting",
         repeated(u"<div><span>", 100000) + QStringLiteral("text") + repeated(u"</span></div>", 100000),
         QStringLiteral("text")},
        {"a long script body",
         QStringLiteral("<script>") + QString(3000000, u'x') + QStringLiteral("</script>after"),
         QStringLiteral("after")},
    };
    for (const auto& c : cases) {
        expectPlainText(c);
    }
}

TEST(HTMLText, CapsTheInputWithoutSplittingACharacter) {
    const QString huge(HTMLText::maximumInputLength + 1000, u'x');
    EXPECT_EQ(HTMLText::plainText(huge), QString(HTMLText::maximumInputLength, u'x'));

    // The emoji takes two UTF-16 units, and the cap falls between them. Keeping the first alone
    // would leave half a surrogate pair, so the whole character goes and the result is one unit
    // shorter than the cap.
    const QString straddling =
        QString(HTMLText::maximumInputLength - 1, u'a') + QStringLiteral("\U0001F600tail");
    EXPECT_EQ(HTMLText::plainText(straddling), QString(HTMLText::maximumInputLength - 1, u'a'));
}

} // namespace
