/*
 * Reads RTF in one forward pass. Reader::run takes a byte at a time: braces push and pop group
 * state, a backslash hands over to controlSequence and controlWord, and other bytes except bare
 * line breaks go to byte(). Text arrives by two ways that must keep their order: code page bytes
 * gather in pending_ until flush decodes them, while ready UTF-16 units go through character(),
 * which flushes first. Skipped destinations are still parsed, so that their braces balance, but
 * add no text.
 */
#include "Services/RTFTextReader.h"

#include "Services/ImportLimits.h"
#include "Services/TextFileDecoder.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace velmo::app {

namespace {

using core::Unexpected;

// Destinations whose text is not part of the document's body.
constexpr const char* skippedDestinations[] = {"fonttbl",
                                               "colortbl",
                                               "stylesheet",
                                               "info",
                                               "pict",
                                               "object",
                                               "header",
                                               "headerl",
                                               "headerr",
                                               "headerf",
                                               "footer",
                                               "footerl",
                                               "footerr",
                                               "footerf",
                                               "fldinst",
                                               "themedata",
                                               "colorschememapping",
                                               "datastore",
                                               "latentstyles",
                                               "listtable",
                                               "listoverridetable",
                                               "rsidtbl",
                                               "generator",
                                               "xmlnstbl",
                                               "mmathPr",
                                               "pgdsctbl",
                                               "filetbl",
                                               "revtbl",
                                               "bkmkstart",
                                               "bkmkend",
                                               "userprops",
                                               "docvar",
                                               "xmlopen",
                                               "xmlclose",
                                               "private",
                                               "nonshppict",
                                               "footnote",
                                               "annotation",
                                               "atnid",
                                               "atnauthor",
                                               "blipuid",
                                               "fontemb",
                                               "fontfile",
                                               "listpicture",
                                               "objdata",
                                               "template"};

// A control word and the one UTF-16 unit it stands for; words are compared whole and with case.
struct Symbol {
    const char* word;
    char16_t text;
};

constexpr std::array textSymbols{
    Symbol{"par", u'\n'},           Symbol{"line", u'\n'},          Symbol{"sect", u'\n'},
    Symbol{"page", u'\n'},          Symbol{"row", u'\n'},           Symbol{"tab", u'\t'},
    Symbol{"cell", u'\t'},          Symbol{"emdash", u'\u2014'},    Symbol{"endash", u'\u2013'},
    Symbol{"bullet", u'\u2022'},    Symbol{"lquote", u'\u2018'},    Symbol{"rquote", u'\u2019'},
    Symbol{"ldblquote", u'\u201c'}, Symbol{"rdblquote", u'\u201d'}, Symbol{"emspace", u' '},
    Symbol{"enspace", u' '},        Symbol{"qmspace", u' '}};

// ASCII only: control words are ASCII whatever the locale says of other bytes.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Code pages by their RTF number, as Qt (through ICU) names them.
QByteArray codePageName(int number) {
    // Only builds a name, such as "ibm-437" for 437 or "windows-1252" for 1252; whether a decoder
    // exists for it is found out in setCodePage.
    switch (number) {
    case 437:
    case 850:
    case 852:
    case 860:
    case 863:
    case 865:
        return "ibm-" + QByteArray::number(number);
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(number);
    }
}

// Good for one run, as the position and the text are never reset. It borrows the bytes and the
// cancel flag, so both must outlive it.
class Reader {
public:
    Reader(const QByteArray& rtf, const std::atomic<bool>& cancelled)
        : data_(rtf.constData()), size_(rtf.size()), cancelled_(cancelled) {
        // Bytes are read as windows-1252 until the document names another page.
        setCodePage(1252);
    }

    core::Expected<QString, RTFTextReader::Failure> run() {
        // The size is tested first, so that memcmp never reads past a shorter input.
        if (size_ < 5 || std::memcmp(data_, "{\\rtf", 5) != 0) {
            return Unexpected{RTFTextReader::Failure::notRTF};
        }
        while (position_ < size_) {
            // Looked at when the position is a multiple of 65536, which includes 0: a flag already
            // set ends the run before the first byte is read.
            if ((position_ & 0xffff) == 0 && cancelled_) {
                return Unexpected{RTFTextReader::Failure::cancelled};
            }
            const char c = data_[position_++];
            if (c == '{') {
                flush();
                // Tested before the push, so the number of open groups never exceeds the limit.
                if (qsizetype(groups_.size()) >= ImportLimits::maximumGroupDepth) {
                    return Unexpected{RTFTextReader::Failure::nestedTooDeeply};
                }
                // A new group starts as a copy of the one around it, so a group inside a skipped
                // destination is skipped too, and changes made inside end with its closing brace.
                groups_.push_back(groups_.empty() ? Group{} : groups_.back());
            } else if (c == '}') {
                flush();
                // A fallback cannot reach past its group: one shorter than announced must not
                // swallow text after the brace.
                fallbackLeft_ = 0;
                if (!groups_.empty()) {
                    groups_.pop_back();
                }
                // The outermost group is closed, so the document is over and whatever follows is
                // ignored.
                if (groups_.empty()) {
                    break;
                }
            } else if (c == '\\') {
                controlSequence();
            } else if (c != '\r' && c != '\n') {
                byte(c);
            }
        }
        // Needed for input that stops without its closing brace; otherwise the last bytes gathered
        // would be lost.
        flush();
        // \uN takes any 16-bit value, so a document can hold half a surrogate pair or split one.
        return TextFileDecoder::withoutLoneSurrogates(std::move(text_));
    }

private:
    // The state that a closing brace restores.
    struct Group {
        bool skipped = false;
        int fallbackLength = 1;
    };

    Group& group() { return groups_.back(); }

    // Asking uses up one fallback character, so call it exactly once for each character or control
    // that may belong to a fallback.
    bool skippingFallback() {
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return true;
        }
        return false;
    }

    void byte(char c) {
        // The fallback test comes first because it counts: characters in a skipped group must use
        // up the fallback as well.
        if (skippingFallback() || groups_.empty() || group().skipped) {
            return;
        }
        pending_.append(c);
    }

    // Does not look at the fallback count; callers have done so before.
    void character(char16_t c) {
        if (groups_.empty() || group().skipped) {
            return;
        }
        // Bytes gathered earlier stand before this character in the document, so they have to
        // reach text_ first.
        flush();
        text_.append(QChar(c));
    }

    // Bytes of the code page, decoded together so that two-byte characters stay whole.
    void flush() {
        if (!pending_.isEmpty()) {
            text_.append(decoder_->isValid() ? decoder_->decode(pending_) : QString::fromLatin1(pending_));
            pending_.clear();
        }
    }

    void setCodePage(int number) {
        auto decoder = std::make_unique<QStringDecoder>(codePageName(number).constData());
        if (decoder->isValid()) {
            // Bytes gathered so far belong to the old page and are decoded before the switch. An
            // unknown page changes nothing. On the constructor's call nothing is pending, so flush
            // leaves the still empty decoder_ alone.
            flush();
            decoder_ = std::move(decoder);
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        // Not a hexadecimal digit; the caller uses the same value for a digit beyond the end of
        // the data.
        return -1;
    }

    void controlSequence() {
        if (position_ >= size_) {
            return;
        }
        const char c = data_[position_];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++position_;
        switch (c) {
        case '\'': {
            // Two hexadecimal digits give one byte: \'e9 is 14 * 16 + 9 = 233, which windows-1252
            // decodes as é. If either digit is bad or absent, the position stays behind the
            // apostrophe and what follows is read as ordinary input.
            const int high = position_ < size_ ? hexValue(data_[position_]) : -1;
            const int low = position_ + 1 < size_ ? hexValue(data_[position_ + 1]) : -1;
            if (high >= 0 && low >= 0) {
                position_ += 2;
                byte(char(high * 16 + low));
            }
            return;
        }
        case '*':
            // An optional destination: none of them holds body text.
            if (!groups_.empty()) {
                // Holds for the rest of this group and the groups opened in it, up to the closing
                // brace.
                group().skipped = true;
            }
            return;
        case '\\':
        case '{':
        case '}':
            // Escaped characters are handled ahead of the fallback test below because byte() makes
            // that test itself; a second one would count them twice.
            byte(c);
            return;
        default:
            break;
        }
        // Any other control symbol counts as one fallback character, even one that shows nothing.
        if (skippingFallback()) {
            return;
        }
        switch (c) {
        case '~':
            character(u'\u00a0');
            break;
        case '_':
            character(u'\u2011');
            break;
        case '\r':
        case '\n':
            // A backslash before a line break acts like \par, unlike a bare line break, which
            // run() drops.
            character(u'\n');
            break;
        default:
            // \- (an optional hyphen), \| and the rest show nothing.
            break;
        }
    }

    void controlWord() {
        const qsizetype start = position_;
        // A word is cut at 32 letters; letters beyond that are read as text.
        while (position_ < size_ && position_ - start < 32 && isLetter(data_[position_])) {
            ++position_;
        }
        const QByteArray word(data_ + start, position_ - start);
        bool negative = false;
        if (position_ < size_ && data_[position_] == '-') {
            negative = true;
            ++position_;
        }
        const qsizetype digitsStart = position_;
        long long value = 0;
        // At most ten digits are taken, so the value stays below 10^10 and cannot overflow a long
        // long.
        while (position_ < size_ && position_ - digitsStart < 10 && isDigit(data_[position_])) {
            value = value * 10 + (data_[position_] - '0');
            ++position_;
        }
        const bool hasParameter = position_ > digitsStart;
        const long long parameter = negative ? -value : value;
        // One space after a control word belongs to it and is dropped; a second space is text.
        if (position_ < size_ && data_[position_] == ' ') {
            ++position_;
        }
        apply(word, hasParameter, parameter);
    }

    void apply(const QByteArray& word, bool hasParameter, long long parameter) {
        if (groups_.empty()) {
            return;
        }
        // Handled before the fallback test and in skipped groups too: the data may contain braces
        // and backslashes, which would upset the group stack if they were parsed. A negative
        // length counts as 0, and one beyond the end stops at the end.
        if (word == "bin") {
            // Binary data of that many bytes follows.
            position_ += std::min<qsizetype>(qsizetype(std::max(parameter, 0LL)), size_ - position_);
            return;
        }
        if (word == "u" && hasParameter) {
            // A signed 16-bit value; the characters of its fallback follow.
            const auto unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
            if (!skippingFallback()) {
                character(unit);
            }
            fallbackLeft_ = group().fallbackLength;
            return;
        }
        // Any other control word inside a fallback counts as one character and has no effect.
        if (skippingFallback()) {
            return;
        }
        if (word == "uc" && hasParameter) {
            // Kept in the group, so the enclosing group's length returns at the closing brace.
            group().fallbackLength = int(std::clamp(parameter, 0LL, 16LL));
        } else if (word == "ansicpg" && hasParameter) {
            setCodePage(int(parameter));
        } else if (word == "ansi") {
            setCodePage(1252);
        } else if (word == "mac") {
            setCodePage(10000);
        } else if (word == "pc") {
            setCodePage(437);
        } else if (word == "pca") {
            setCodePage(850);
        } else if (std::any_of(std::begin(skippedDestinations), std::end(skippedDestinations),
                               [&](const char* name) { return word == name; })) {
            // Text the group gave before this word stays; only what follows is left out.
            group().skipped = true;
        } else {
            // A word found in neither list adds nothing, so unknown formatting is passed over.
            for (const Symbol& symbol : textSymbols) {
                if (word == symbol.word) {
                    character(symbol.text);
                    break;
                }
            }
        }
    }

    const char* data_;
    qsizetype size_;
    const std::atomic<bool>& cancelled_;
    qsizetype position_ = 0;
    std::vector<Group> groups_;
    // Kept outside Group because it counts down through the input; run() clears it when a group
    // closes.
    int fallbackLeft_ = 0;
    // Raw bytes not yet decoded; they all belong to the current decoder_'s page.
    QByteArray pending_;
    std::unique_ptr<QStringDecoder> decoder_;
    QString text_;
};

} // namespace

core::Expected<QString, RTFTextReader::Failure> RTFTextReader::text(const QByteArray& rtf,
                                                                    const std::atomic<bool>& cancelled) {
    // Each call has a Reader of its own, so calls share no state.
    return Reader(rtf, cancelled).run();
}

} // namespace velmo::app
