/*
 * Converts a block's inline Markdown to rich text by recursive scanning over index ranges of the
 * source. The loop in render gathers plain characters and hands code, link and emphasis markers to
 * helpers, which return the position after what they consumed and fill in the finished piece;
 * returning the start position means nothing was recognised. Links and emphasis call render again
 * on their inner range, so nesting needs no separate tree. Source text is HTML-escaped on its way
 * to the output, and an address must also pass isClickable to become an anchor.
 */
#include "Components/InlineMarkdown.h"

#include <QUrl>

namespace velmo::app {

namespace {

// Limits escapes to ASCII punctuation and symbols, so a backslash before a letter, a digit or a
// non-ASCII sign stays visible.
bool isSymbolPunctuation(QChar c) {
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

// Turns one block's text into rich text, each range on its own so emphasis can nest.
class InlineRenderer {
public:
    InlineRenderer(QStringView text, const InlineMarkdown::Style& style) : text_(text), style_(style) {}

    QString render(qsizetype from, qsizetype to, bool insideLink) const {
        QString out;
        qsizetype plainStart = from;
        // Plain text is gathered as a range and escaped in one go just before a piece is added,
        // which keeps the output in source order.
        const auto flushPlain = [&](qsizetype end) {
            if (end > plainStart) {
                out += escaped(text_.sliced(plainStart, end - plainStart));
            }
        };
        qsizetype i = from;
        while (i < to) {
            const QChar c = text_[i];
            qsizetype next = i;
            QString piece;
            if (c == u'\\' && i + 1 < to && isSymbolPunctuation(text_[i + 1])) {
                piece = escaped(text_.sliced(i + 1, 1));
                next = i + 2;
            } else if (c == u'`') {
                next = codeSpan(i, to, &piece);
                if (next == i) {
                    // A run without its closing run is text, all of it.
                    next = i + runLength(i, to, u'`');
                    piece = escaped(text_.sliced(i, next - i));
                }
            } else if (c == u'[' && !insideLink) {
                // Anchors cannot nest, so inside a link's label a bracket falls through as plain
                // text.
                next = link(i, to, &piece);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                next = emphasis(i, to, insideLink, &piece);
            } else if (c == u'\n') {
                piece = QStringLiteral("<br>");
                next = i + 1;
            }
            // Nothing was recognised here, so the character stays in the pending plain range.
            // Without this step the loop would not advance.
            if (next == i) {
                ++i;
                continue;
            }
            flushPlain(i);
            out += piece;
            i = next;
            plainStart = next;
        }
        flushPlain(to);
        return out;
    }

private:
    static QString escaped(QStringView text) { return text.toString().toHtmlEscaped(); }

    qsizetype runLength(qsizetype at, qsizetype to, QChar c) const {
        qsizetype end = at;
        while (end < to && text_[end] == c) {
            ++end;
        }
        return end - at;
    }

    // Where the code span or escape starting at `at` ends; `at` itself when there is none.
    qsizetype skipAtom(qsizetype at, qsizetype to) const {
        // Lets the searches for a closing bracket or marker jump over escapes and code, so that a
        // ] or * inside them closes nothing. An unclosed backtick run is jumped as a whole too,
        // matching how render treats it.
        if (text_[at] == u'\\' && at + 1 < to && isSymbolPunctuation(text_[at + 1])) {
            return at + 2;
        }
        if (text_[at] == u'`') {
            QString unused;
            const qsizetype end = codeSpan(at, to, &unused);
            return end == at ? at + runLength(at, to, u'`') : end;
        }
        return at;
    }

    // A span between two runs of as many backticks; its text is taken as it stands.
    qsizetype codeSpan(qsizetype at, qsizetype to, QString* piece) const {
        const qsizetype ticks = runLength(at, to, u'`');
        qsizetype search = at + ticks;
        // Runs of another length belong to the code: in ``a`b`` the single backtick is passed over
        // and the text is a`b.
        while (search < to) {
            const qsizetype found = text_.indexOf(QStringView(u"`"), search);
            if (found < 0 || found >= to) {
                break;
            }
            const qsizetype length = std::min(runLength(found, to, u'`'), to - found);
            if (length == ticks) {
                QString code = text_.sliced(at + ticks, found - at - ticks).toString();
                code.replace(u'\n', u' ');
                // One space is taken from each end so that code can begin or end with a backtick.
                // Code made only of spaces keeps them.
                if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' &&
                    !code.trimmed().isEmpty()) {
                    code = code.sliced(1, code.size() - 2);
                }
                *piece = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>")
                             .arg(style_.monospacedFamily.toHtmlEscaped(), code.toHtmlEscaped());
                return found + ticks;
            }
            search = found + length;
        }
        return at;
    }

    // [text](address): an anchor for an address a user may open, the source as typed otherwise.
    qsizetype link(qsizetype at, qsizetype to, QString* piece) const {
        // Inner brackets must balance before a ] counts as the closing one: in [a [b] c] the depth
        // goes to 1, back to 0, and the last ] closes the label.
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = at + 1; i < to; ++i) {
            const qsizetype skipped = skipAtom(i, to);
            if (skipped != i) {
                // The loop's own increment then lands on the first character after the skipped
                // part.
                i = skipped - 1;
                continue;
            }
            if (text_[i] == u'[') {
                ++depth;
            } else if (text_[i] == u']') {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
            }
        }
        if (close < 0 || close + 1 >= to || text_[close + 1] != u'(') {
            return at;
        }
        const qsizetype end = text_.indexOf(QStringView(u")"), close + 2);
        if (end < 0 || end >= to) {
            return at;
        }
        const QStringView address = text_.sliced(close + 2, end - close - 2).trimmed();
        const QUrl url(address.toString(), QUrl::StrictMode);
        // A space left after trimming refuses the address, so a quoted title behind it does too.
        // The whole source is then consumed as text, and marks in its label are not rendered
        // either.
        if (address.isEmpty() || address.contains(u' ') || !InlineMarkdown::isClickable(url)) {
            *piece = escaped(text_.sliced(at, end + 1 - at));
            return end + 1;
        }
        *piece = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), style_.link.name(QColor::HexRgb),
                          render(at + 1, close, true));
        return end + 1;
    }

    // A run opens only when text follows directly, so the asterisk in 2 * 3 stays as typed. The
    // character before is looked up in the full text, even when it lies outside the range being
    // rendered.
    bool canOpen(qsizetype at, qsizetype length, qsizetype to) const {
        const qsizetype after = at + length;
        if (after >= to || text_[after].isSpace()) {
            return false;
        }
        // Underscores inside a word (snake_case) are not emphasis.
        return text_[at] != u'_' || at == 0 || !text_[at - 1].isLetterOrNumber();
    }

    bool canClose(qsizetype at, qsizetype length, qsizetype to) const {
        // Reading at − 1 is in bounds because emphasis starts searching after an opening run.
        if (text_[at - 1].isSpace()) {
            return false;
        }
        const qsizetype after = at + length;
        return text_[at] != u'_' || after >= to || !text_[after].isLetterOrNumber();
    }

    // A run of * or _ (one to three) or ~~, closed by a run of the same length.
    qsizetype emphasis(qsizetype at, qsizetype to, bool insideLink, QString* piece) const {
        const QChar marker = text_[at];
        const qsizetype run = runLength(at, to, marker);
        // Four or more markers, or a single ~, are passed on as text in one piece, so their tail
        // is not tried again as a shorter run.
        if ((marker == u'~' && run != 2) || run > 3 || !canOpen(at, run, to)) {
            *piece = escaped(text_.sliced(at, run));
            return at + run;
        }
        for (qsizetype i = at + run; i < to; ++i) {
            const qsizetype skipped = skipAtom(i, to);
            if (skipped != i) {
                i = skipped - 1;
                continue;
            }
            if (text_[i] != marker) {
                continue;
            }
            const qsizetype length = runLength(i, to, marker);
            // Only a run of equal length closes: in **a*b** the single asterisk is passed over,
            // then tried again when the inner range is rendered.
            if (length == run && canClose(i, run, to)) {
                const QString inner = render(at + run, i, insideLink);
                *piece = wrapped(marker, run, inner);
                return i + run;
            }
            i += length - 1;
        }
        *piece = escaped(text_.sliced(at, run));
        return at + run;
    }

    static QString wrapped(QChar marker, qsizetype run, const QString& inner) {
        if (marker == u'~') {
            return QStringLiteral("<s>") + inner + QStringLiteral("</s>");
        }
        switch (run) {
        case 1:
            return QStringLiteral("<i>") + inner + QStringLiteral("</i>");
        case 2:
            return QStringLiteral("<b>") + inner + QStringLiteral("</b>");
        default:
            return QStringLiteral("<b><i>") + inner + QStringLiteral("</i></b>");
        }
    }

    QStringView text_;
    // Held by reference, so the style must outlive the renderer; html uses the renderer within one
    // expression.
    const InlineMarkdown::Style& style_;
};

} // namespace

QString InlineMarkdown::html(QStringView text, const Style& style) {
    return InlineRenderer(text, style).render(0, text.size(), false);
}

bool InlineMarkdown::isClickable(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    // This is an allow list: a scheme not named here, such as file or javascript, is refused, and
    // so is a relative address, which has none.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        return !url.host().isEmpty();
    }
    if (scheme == u"mailto") {
        return !url.path().isEmpty();
    }
    return false;
}

} // namespace velmo::app
