/*
 * Classifies spoken remarks by rules and fixed word tables: whether a text asks something, which
 * turn should be answered now, and what is left once small talk and call logistics are removed. A
 * remark is folded (lower-cased, then composed), cut into sentences, stripped of lead-in words and
 * matched against openers, while cue words are sought across the whole folded remark. Prompt
 * selection, filtering and the clarification test share the same sentence splitting. The tables
 * are function-local statics; the other lasting state is a break iterator per thread, which is
 * pointed at the caller's text and detached again before the split returns.
 */
#include "Transcript/QuestionDetector.h"

#include "Text/IcuString.h"
#include "Text/TextRules.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

// Composes each entry, so that a word already in NFC is found by plain string equality. A
// duplicate entry simply collapses in the set.
QSet<QString> setOf(const QStringList& entries) {
    QSet<QString> set;
    for (const auto& entry : entries) {
        set.insert(text::nfc(entry));
    }
    return set;
}

// Words that stripLeadIn may drop from the front of a sentence. It looks up one space-separated
// piece at a time, so an entry containing a space could not match.
const QSet<QString>& leadInWords() {
    static const QSet<QString> words = setOf({
        u"so"_s,    u"and"_s,      u"okay"_s,      u"ok"_s,    u"alright"_s, u"well"_s,    u"now"_s,
        u"great"_s, u"also"_s,     u"then"_s,      u"um"_s,    u"uh"_s,      u"umm"_s,     u"right"_s,
        u"cool"_s,  u"but"_s,      u"no"_s,        u"yeah"_s,  u"yes"_s,     u"hmm"_s,     u"oh"_s,
        u"like"_s,  u"please"_s,   u"bro"_s,       u"bhai"_s,  u"achha"_s,   u"acha"_s,    u"accha"_s,
        u"toh"_s,   u"actually"_s, u"basically"_s, u"first"_s, u"next"_s,    u"finally"_s, u"lastly"_s,
        u"even"_s,  u"more"_s,
    });
    return words;
}

// A starter counts when at least one more word follows it, which beginsWithFollowedBySpace checks.
// The entries must be lower case, because questionForm hands over folded text.
const QStringList& clarificationStarters() {
    static const QStringList starters = {
        u"can i"_s,   u"could i"_s,    u"should i"_s, u"may i"_s,        u"do i"_s,
        u"am i"_s,    u"is it okay"_s, u"is it ok"_s, u"is that okay"_s, u"is that ok"_s,
        u"can we"_s,  u"should we"_s,  u"are we"_s,   u"do we"_s,        u"is the"_s,
        u"are the"_s, u"does the"_s,   u"will the"_s, u"what if"_s,
    };
    return starters;
}

// The strict size comparison keeps the index after the prefix in range. The space stops a match
// inside a longer word: "are we" matches "are we done", but neither "are we" alone nor "are
// western".
bool beginsWithFollowedBySpace(const QString& sentence, const QString& prefix) {
    return sentence.size() > prefix.size() && sentence.startsWith(prefix) && sentence[prefix.size()] == u' ';
}

// Equal to an opener, or beginning with one followed by a space.
bool beginsWithOpener(const QString& form) {
    // A sentence made of lead-ins alone, such as "okay so", arrives here empty, and front() below
    // needs at least one character.
    if (form.isEmpty()) {
        return false;
    }
    const QChar first = form.front();
    for (const auto& opener : QuestionDetector::openers()) {
        // Comparing the first characters is a cheap filter before the full prefix test. The size
        // test precedes the index, so a form equal to the opener is not read past its end. "do"
        // matches "do it" but not "document".
        if (opener.front() == first && form.startsWith(opener) &&
            (form.size() == opener.size() || form[opener.size()] == u' ')) {
            return true;
        }
    }
    return false;
}

// Whether the text has at least `count` user-perceived characters, without counting a long text
// whole: the boundaries inside a prefix are those of the whole text, except near its cut end.
bool hasAtLeastCharacters(QStringView text, qsizetype count) {
    // Each user-perceived character takes at least one code unit, so a text with fewer units than
    // `count` cannot have enough characters.
    if (text.size() < count) {
        return false;
    }
    // For a count of 8 the window is 48 code units. The cut may fall inside a character, so two
    // more than needed are demanded: 10 characters in the window prove at least 8 in the text.
    // When the window does not settle it, the whole text is counted.
    const qsizetype window = 4 * count + 16;
    if (text.size() > window && text::graphemeCount(text.first(window)) >= count + 2) {
        return true;
    }
    return text::graphemeCount(text) >= count;
}

bool isTerminator(QChar c) {
    return c == u'.' || c == u'?' || c == u'!' || c == u'\n';
}

// Needs one to eight words, all of them in the table. A text without words is not small talk, and
// neither is one of nine words, even if each is listed.
bool allSmallTalk(const QStringList& words) {
    if (words.isEmpty() || words.size() > 8) {
        return false;
    }
    const auto& table = QuestionDetector::smallTalkWords();
    return std::all_of(words.begin(), words.end(), [&table](const QString& w) { return table.contains(w); });
}

} // namespace

// Expects text that is already lower-cased and composed, because cues are compared unit by unit. A
// word is tested when the first character outside it is met: "batao, kya" returns true at the
// comma, before "kya" is looked at.
bool QuestionDetector::containsCueWord(QStringView folded) {
    // The cues by their first code unit: a word is compared only with the few that share it.
    static const QHash<char16_t, std::vector<QString>> byFirst = [] {
        QHash<char16_t, std::vector<QString>> table;
        for (const auto& cue : hinglishCues()) {
            // front() relies on the table having no empty cue.
            table[cue.front().unicode()].push_back(cue);
        }
        return table;
    }();
    // The word passed in is never empty: both calls below are made after wordStart was set at an
    // alphanumeric character.
    const auto isCue = [](QStringView word) {
        const auto bucket = byFirst.constFind(word.front().unicode());
        return bucket != byFirst.cend() && std::any_of(bucket->begin(), bucket->end(),
                                                       [word](const QString& cue) { return cue == word; });
    };
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i < folded.size();) {
        char32_t c = folded[i].unicode();
        qsizetype width = 1;
        // A character outside the Basic Multilingual Plane takes two units. They are joined for
        // the classification and skipped together; an unpaired surrogate is classified by itself
        // with a width of 1.
        if (QChar::isHighSurrogate(c) && i + 1 < folded.size() && folded[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            width = 2;
        }
        if (text::isAlphanumeric(c)) {
            if (wordStart < 0) {
                wordStart = i;
            }
        } else if (wordStart >= 0) {
            if (isCue(folded.sliced(wordStart, i - wordStart))) {
                return true;
            }
            wordStart = -1;
        }
        i += width;
    }
    // A word that runs to the end of the text has no separator after it, so it is tested here.
    return wordStart >= 0 && isCue(folded.sliced(wordStart));
}

// beginsWithOpener asks whether some entry matches, so the order has no effect on its result.
// Entries must be non-empty, since it reads their first character, and lower case. Unlike the
// sets, this list is not passed through nfc, so an entry has to be written in composed form.
const QStringList& QuestionDetector::openers() {
    static const QStringList openers = {
        u"what"_s,
        u"why"_s,
        u"how"_s,
        u"when"_s,
        u"where"_s,
        u"who"_s,
        u"which"_s,
        u"whom"_s,
        u"whose"_s,
        u"can you"_s,
        u"could you"_s,
        u"would you"_s,
        u"will you"_s,
        u"do you"_s,
        u"did you"_s,
        u"does"_s,
        u"are you"_s,
        u"is there"_s,
        u"is it"_s,
        u"have you"_s,
        u"has"_s,
        u"should"_s,
        u"tell me"_s,
        u"talk me through"_s,
        u"walk me through"_s,
        u"describe"_s,
        u"explain"_s,
        u"give me"_s,
        u"share"_s,
        u"let's talk about"_s,
        u"i'd like to hear"_s,
        u"i'd love to hear"_s,
        u"i would like to know"_s,
        u"i'm curious"_s,
        u"help me understand"_s,
        u"do"_s,
        u"did"_s,
        u"is"_s,
        u"are"_s,
        u"was"_s,
        u"were"_s,
        u"can"_s,
        u"could"_s,
        u"would"_s,
        u"will"_s,
        u"have"_s,
        u"shall"_s,
        u"may"_s,
        u"make"_s,
        u"write"_s,
        u"code"_s,
        u"implement"_s,
        u"design"_s,
        u"build"_s,
        u"create"_s,
        u"solve"_s,
        u"show"_s,
        u"list"_s,
        u"compare"_s,
        u"define"_s,
        u"elaborate"_s,
        u"simplify"_s,
        u"summarise"_s,
        u"summarize"_s,
        u"optimise"_s,
        u"optimize"_s,
        u"fix"_s,
        u"debug"_s,
        u"find"_s,
        u"print"_s,
        u"reverse"_s,
        u"sort"_s,
        u"convert"_s,
        u"calculate"_s,
        u"give"_s,
        u"tell us"_s,
        u"go deeper"_s,
        u"go ahead and"_s,
        u"difference between"_s,
        u"any idea"_s,
        u"let me know"_s,
        u"i want to know"_s,
        u"i'd like to know"_s,
        u"i want you to"_s,
        u"i need you to"_s,
        u"suppose"_s,
        u"imagine"_s,
        u"assume"_s,
        u"let's say"_s,
        u"say you"_s,
        u"consider"_s,
    };
    return openers;
}

// A cue is one whole word in the sense of the word rule; an entry with a space or punctuation
// would not be found. containsCueWord copies this table into its own index on first use, so the
// entries must stay fixed afterwards.
const QSet<QString>& QuestionDetector::hinglishCues() {
    static const QSet<QString> cues = setOf({
        u"kya"_s,
        u"kaise"_s,
        u"kaisa"_s,
        u"kaisi"_s,
        u"kyun"_s,
        u"kyon"_s,
        u"kyu"_s,
        u"kab"_s,
        u"kahan"_s,
        u"kaun"_s,
        u"kitna"_s,
        u"kitne"_s,
        u"kitni"_s,
        u"batao"_s,
        u"bataiye"_s,
        u"batayiye"_s,
        u"bataye"_s,
        u"bataoge"_s,
        u"samjhao"_s,
        u"samjhaiye"_s,
        u"samjhaoge"_s,
        u"likho"_s,
        u"likhiye"_s,
        u"dikhao"_s,
        u"dikhaiye"_s,
        u"karo"_s,
        u"kariye"_s,
        u"kro"_s,
        u"sunao"_s,
        u"\u0915\u094D\u092F\u093E"_s,
        u"\u0915\u0948\u0938\u0947"_s,
        u"\u0915\u094D\u092F\u094B\u0902"_s,
        u"\u0915\u092C"_s,
        u"\u0915\u0939\u093E\u0901"_s,
        u"\u0915\u094C\u0928"_s,
        u"\u0915\u093F\u0924\u0928\u093E"_s,
        u"\u092C\u0924\u093E\u0913"_s,
        u"\u092C\u0924\u093E\u0907\u090F"_s,
        u"\u092C\u0924\u093E\u0907\u092F\u0947"_s,
        u"\u0938\u092E\u091D\u093E\u0913"_s,
        u"\u0938\u092E\u091D\u093E\u0907\u090F"_s,
        u"\u0932\u093F\u0916\u094B"_s,
        u"\u0926\u093F\u0916\u093E\u0913"_s,
        u"\u0915\u0930\u094B"_s,
    });
    return cues;
}

// Entries are single words as the word rule yields them, which is why "s" is listed: "that's
// great" splits into "that", "s" and "great", all three are in the table, and the text counts as
// small talk.
const QSet<QString>& QuestionDetector::smallTalkWords() {
    static const QSet<QString> words = setOf({
        u"okay"_s,   u"ok"_s,         u"k"_s,           u"yeah"_s,   u"yes"_s,     u"yep"_s,
        u"yup"_s,    u"ya"_s,         u"yah"_s,         u"yea"_s,    u"no"_s,      u"nope"_s,
        u"nah"_s,    u"hmm"_s,        u"hm"_s,          u"hmmm"_s,   u"mm"_s,      u"mmm"_s,
        u"mhm"_s,    u"uh"_s,         u"um"_s,          u"umm"_s,    u"ah"_s,      u"oh"_s,
        u"huh"_s,    u"right"_s,      u"sure"_s,        u"great"_s,  u"good"_s,    u"nice"_s,
        u"cool"_s,   u"fine"_s,       u"alright"_s,     u"all"_s,    u"thanks"_s,  u"thank"_s,
        u"you"_s,    u"sorry"_s,      u"hello"_s,       u"hi"_s,     u"hey"_s,     u"bye"_s,
        u"achha"_s,  u"accha"_s,      u"acha"_s,        u"haan"_s,   u"han"_s,     u"ha"_s,
        u"ji"_s,     u"theek"_s,      u"thik"_s,        u"hai"_s,    u"got"_s,     u"it"_s,
        u"i"_s,      u"see"_s,        u"makes"_s,       u"sense"_s,  u"perfect"_s, u"awesome"_s,
        u"wow"_s,    u"exactly"_s,    u"correct"_s,     u"true"_s,   u"bro"_s,     u"bhai"_s,
        u"man"_s,    u"yaar"_s,       u"well"_s,        u"so"_s,     u"and"_s,     u"then"_s,
        u"now"_s,    u"also"_s,       u"wait"_s,        u"second"_s, u"sec"_s,     u"one"_s,
        u"just"_s,   u"very"_s,       u"much"_s,        u"that"_s,   u"s"_s,       u"is"_s,
        u"this"_s,   u"really"_s,     u"interesting"_s, u"go"_s,     u"on"_s,      u"fair"_s,
        u"enough"_s, u"understood"_s, u"noted"_s,
    });
    return words;
}

// Matched as plain substrings of a lower-cased sentence, not as whole words, so "network" is also
// found in "networking". substance() applies them to sentences of at most twelve words.
const QStringList& QuestionDetector::logisticsCues() {
    static const QStringList cues = {
        u"hear me"_s,          u"audible"_s,         u"on mute"_s,        u"muted"_s,
        u"see my screen"_s,    u"see your screen"_s, u"screen visible"_s, u"share your screen"_s,
        u"share the screen"_s, u"share screen"_s,    u"screen share"_s,   u"are you there"_s,
        u"am i clear"_s,       u"your voice"_s,      u"my voice"_s,       u"your audio"_s,
        u"my audio"_s,         u"breaking up"_s,     u"network"_s,        u"internet"_s,
        u"lagging"_s,
    };
    return cues;
}

// Composition is the last step before the split, so the words reach the look-ups in the form in
// which the sets store their entries.
QStringList QuestionDetector::words(QStringView text) {
    return text::words(text::nfc(text::lowercased(text)));
}

// Cuts right after each terminator that is a whole character, then adds what follows the last one.
// "Okay. Why? Go on" gives "Okay.", "Why?" and "Go on". Digits get no special treatment: "3.5"
// becomes "3." and "5".
QStringList QuestionDetector::sentences(QStringView text) {
    QStringList result;
    const auto addPiece = [&result](QStringView piece) {
        // Trimming removes a line feed that ended the piece, while ".", "?" and "!" stay. A blank
        // line therefore becomes empty and is dropped.
        QString sentence = text::trimmed(piece);
        if (!sentence.isEmpty()) {
            result.append(std::move(sentence));
        }
    };
    // A terminator ends a sentence only when it is a whole user-perceived character on its own
    // (not the line feed of a CR LF pair, not a full stop carrying a combining mark).
    UErrorCode status = U_ZERO_ERROR;
    // An iterator carries its text and position, so each thread has its own, created on first use
    // and kept for later calls. Where none could be created, every terminator below is taken as
    // whole.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString source = text::icuAlias(text);
    bool iteratorHoldsText = false;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isTerminator(text[i])) {
            continue;
        }
        // The text is set when the first terminator is met, so a text without any needs no
        // boundary analysis. The flag also tells the end of the function whether there is
        // something to detach.
        if (iterator && !iteratorHoldsText) {
            iterator->setText(source);
            iteratorHoldsText = true;
        }
        // Both sides of the terminator must be boundaries. Position i + 1 may equal the length of
        // the text, which is its final boundary.
        const bool whole = !iterator || (iterator->isBoundary(static_cast<int32_t>(i)) &&
                                         iterator->isBoundary(static_cast<int32_t>(i + 1)));
        if (whole) {
            addPiece(text.sliced(pieceStart, i + 1 - pieceStart));
            pieceStart = i + 1;
        }
    }
    addPiece(text.sliced(pieceStart));
    if (iteratorHoldsText) {
        // The iterator must not keep a reference to the caller's buffer.
        iterator->setText(icu::UnicodeString());
    }
    return result;
}

// Commas and ellipses are trimmed for the look-up alone. In "okay, so what is it" the pieces
// "okay," and "so" are dropped and "what is it" is returned. The input must be lower-cased and
// composed already, since the set is compared exactly.
QString QuestionDetector::stripLeadIn(QStringView sentence) {
    const auto& leadIns = leadInWords();
    qsizetype position = 0;
    while (true) {
        while (position < sentence.size() && sentence[position] == u' ') {
            ++position;
        }
        // The sentence held nothing but lead-ins and spaces; the result is empty.
        if (position == sentence.size()) {
            break;
        }
        qsizetype end = sentence.indexOf(u' ', position);
        if (end < 0) {
            end = sentence.size();
        }
        // A piece made of commas alone trims to an empty string, which is not in the set, so it
        // ends the search like an ordinary word.
        if (!leadIns.contains(text::trimmedOf(sentence.sliced(position, end - position), u",\u2026"))) {
            break;
        }
        // `end` is either a space, which the next pass skips, or the end of the sentence, which
        // stops the loop.
        position = end;
    }
    // The remaining pieces joined by single spaces.
    const QStringView rest = sentence.sliced(position);
    // The rest does not begin with a space, as the loop has skipped those. Without a double or
    // trailing space, splitting and joining would give the same text. Single spaces matter because
    // openers such as "can you" are compared literally.
    if (!rest.contains(u"  ") && !rest.endsWith(u' ')) {
        return rest.toString();
    }
    return rest.toString().split(u' ', Qt::SkipEmptyParts).join(u' ');
}

QString QuestionDetector::questionForm(QStringView sentence) {
    return stripLeadIn(text::trimmedOf(text::nfc(text::lowercased(sentence)), u".!;"));
}

// Tests run in a fixed order: length, a question mark anywhere, a cue word anywhere, then an
// opener at the start of any sentence. The length rule outranks the question mark: "Why?" gives
// false, while "Why not?" has exactly eight characters and gives true.
bool QuestionDetector::looksLikeQuestion(QStringView text) {
    const QString remark = text::trimmed(text);
    if (!hasAtLeastCharacters(remark, 8)) {
        return false;
    }
    if (remark.contains(u'?')) {
        return true;
    }
    const QString folded = text::nfc(text::lowercased(remark));
    if (containsCueWord(folded)) {
        return true;
    }
    // Lower-casing and composing leave the terminators and what surrounds them as they are, so
    // the sentences of the folded remark are the folded sentences: the remark is folded once.
    for (const auto& sentence : sentences(folded)) {
        const QString form = stripLeadIn(text::trimmedOf(sentence, u".!;"));
        // "what a day" is an exclamation, but would match the opener "what". The loop goes on, so
        // a later sentence can still make the remark a question.
        if (form.startsWith(u"what a "_s)) {
            continue;
        }
        if (beginsWithOpener(form)) {
            return true;
        }
    }
    return false;
}

// Picks the other side's newest recent turn that looks like a question, or failing that their last
// turn with text, and returns at most its last three sentences.
std::optional<QString> QuestionDetector::latestPrompt(const QList<TranscriptTurn>& turns) {
    // Pointers into `turns`, which stays unchanged for the whole call.
    QList<const TranscriptTurn*> candidates;
    std::optional<double> reference;
    for (const auto& turn : turns) {
        if (turn.speaker == Speaker::them && !turn.text.isEmpty()) {
            candidates.append(&turn);
        } else if (turn.speaker == Speaker::me && !turn.isVolatile) {
            // Each later committed turn of the user overwrites this, so the last one in list order
            // counts.
            reference = turn.endedAt;
        }
    }
    if (candidates.isEmpty()) {
        return std::nullopt;
    }
    // The fallback when no recent turn reads as a question; it is used whatever its time.
    const TranscriptTurn* chosen = candidates.back();
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        const TranscriptTurn* turn = *it;
        // With the user's last committed turn ending at 20, a question that ended at 18 is passed
        // over as already answered, and one that ended at 20 is taken. A volatile turn counts
        // whatever its time, because it is still being spoken.
        const bool recent = !reference || turn->endedAt >= *reference || turn->isVolatile;
        if (recent && looksLikeQuestion(turn->text)) {
            chosen = turn;
            break;
        }
    }
    QString line = chosen->text;
    // A line feed would end a sentence. As a space, it lets a sentence that runs over a line break
    // count as one of the three.
    line.replace(u'\n', u' ');
    const QStringList all = sentences(line);
    // Five sentences give a start of 2, which keeps the last three; with fewer than three the
    // start is held at 0.
    return all.mid(std::max<qsizetype>(0, all.size() - 3)).join(u' ');
}

// Each sentence is judged by itself and kept in its original spelling. "Okay. Can you hear me?
// Explain joins." loses the first as small talk and the second for "hear me", and returns "Explain
// joins."
std::optional<QString> QuestionDetector::substance(QStringView text) {
    QStringList kept;
    for (const auto& sentence : sentences(text)) {
        const QStringList sentenceWords = words(sentence);
        if (allSmallTalk(sentenceWords)) {
            continue;
        }
        // The limit protects longer sentences that merely mention a cue: one of twelve words with
        // "network" in it is dropped, one of thirteen is kept.
        if (sentenceWords.size() <= 12) {
            const QString lower = text::nfc(text::lowercased(sentence));
            const auto& cues = logisticsCues();
            if (std::any_of(cues.begin(), cues.end(),
                            [&lower](const QString& cue) { return lower.contains(cue); })) {
                continue;
            }
        }
        kept.append(sentence);
    }
    QString result = text::trimmed(kept.join(u' '));
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

// Judges the text as one unit, so the limit of eight words covers all its sentences together.
bool QuestionDetector::isSmallTalk(QStringView text) {
    return allSmallTalk(words(text));
}

// Works like looksLikeQuestion, but with a limit of six characters and its own starters, and
// without cue words. "Can I?" has exactly six characters and passes by its question mark.
bool QuestionDetector::asksForClarification(QStringView text) {
    const QString remark = text::trimmed(text);
    if (!hasAtLeastCharacters(remark, 6)) {
        return false;
    }
    if (remark.contains(u'?')) {
        return true;
    }
    for (const auto& sentence : sentences(remark)) {
        const QString form = questionForm(sentence);
        for (const auto& starter : clarificationStarters()) {
            if (beginsWithFollowedBySpace(form, starter)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace velmo::core
