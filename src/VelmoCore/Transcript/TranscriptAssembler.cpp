/*
 * Turns speech updates into segments placed by start time, and groups neighbouring segments of one
 * speaker into turns. An update is cleaned, may be dropped as an echo of the other side, and is
 * then either kept as the speaker's interim line or stored as a segment. segments_ and facts_ run
 * in parallel by index, as do committedTurns_ and turnSpans_, so a change to a segment must be
 * followed by a rebuild from its index. Interim lines are built on demand and stand after the
 * committed turns. Changes are noted by turn index, so that a reader can fetch just the part that
 * differs.
 */
#include "Transcript/TranscriptAssembler.h"

#include "Text/LatinTransliterator.h"
#include "Text/RegularExpression.h"
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

// Counts instead of a plain set, so that a repeated word is matched as many times as it occurs.
QHash<QString, int> multiset(const QStringList& items) {
    QHash<QString, int> counts;
    counts.reserve(items.size());
    for (const auto& item : items) {
        ++counts[item];
    }
    return counts;
}

// Takes each word that still has a count in the pool and lowers that count.
qsizetype consumeMatches(QHash<QString, int>& pool, const QStringList& words) {
    qsizetype matches = 0;
    for (const auto& word : words) {
        auto it = pool.find(word);
        // A used-up word stays in the pool with a count of 0, hence the test of the count beside
        // the look-up. With one "the" in the pool, "the the" gives one match.
        if (it != pool.end() && *it >= 1) {
            --*it;
            ++matches;
        }
    }
    return matches;
}

// Adjacent pairs of user-perceived characters of the words joined without separator. A pair is
// keyed by its two characters around U+0000, which no word contains.
QHash<QString, int> letterPairs(QStringView text) {
    // Joining drops the word borders, so "can not" and "cannot" give the same pairs. Fewer than
    // two characters give no pair at all.
    const QStringList characters = text::graphemes(QuestionDetector::words(text).join(QString()));
    QHash<QString, int> pairs;
    for (qsizetype i = 0; i + 1 < characters.size(); ++i) {
        ++pairs[characters[i] + QChar(u'\0') + characters[i + 1]];
    }
    return pairs;
}

int total(const QHash<QString, int>& counts) {
    int sum = 0;
    for (const int count : counts) {
        sum += count;
    }
    return sum;
}

// The range is the Devanagari block. It lies in the Basic Multilingual Plane, so a single UTF-16
// unit decides.
bool isDevanagari(QChar c) {
    return c.unicode() >= 0x0900 && c.unicode() <= 0x097F;
}

bool containsDevanagari(QStringView text) {
    return std::any_of(text.begin(), text.end(), isDevanagari);
}

} // namespace

TranscriptAssembler::TranscriptAssembler(QString sessionID)
    : TranscriptAssembler(std::move(sessionID), Options{}) {}

// The segments are taken in the order given and not sorted; insert() and isEcho() rely on that
// order.
TranscriptAssembler::TranscriptAssembler(QString sessionID, Options options,
                                         QList<TranscriptSegment> segments)
    : sessionID_(std::move(sessionID)), options_(options), segments_(std::move(segments)) {
    facts_.reserve(segments_.size());
    for (const auto& segment : segments_) {
        // Grouping needs the length at once. The words stay unset until wordsAt() asks for them,
        // which spares splitting a long stored transcript.
        facts_.append(TextFacts{text::graphemeCount(segment.text), std::nullopt});
    }
    rebuildTurnsFrom(0);
}

void TranscriptAssembler::setOptions(const Options& options) {
    // Of the options, these two shape the turns. The comparison must come before the assignment,
    // and the rebuild after it, as it reads options_. Changed echo settings act on later updates;
    // stored segments are not tested again.
    const bool turnsChange =
        options.mergeGap != options_.mergeGap || options.maxTurnCharacters != options_.maxTurnCharacters;
    options_ = options;
    if (turnsChange) {
        rebuildTurnsFrom(0);
    }
}

// The order of the tests matters: empty text, echo, final text, then unchanged interim text. A
// final update replaces the speaker's interim line with a segment; an interim one replaces the
// line's text.
TranscriptAssembler::Outcome TranscriptAssembler::apply(const SpeechUpdate& update, Speaker speaker,
                                                        double streamStart) {
    const QString text = clean(update.text);
    const double start = streamStart + update.startOffset;
    // An end before the start is raised to it: with streamStart 100, startOffset 2 and endOffset
    // 1, both start and end are 102.
    const double end = streamStart + std::max(update.startOffset, update.endOffset);
    // Read before dropVolatile can erase the entry, because the outcomes below depend on whether
    // there was one.
    const bool hadVolatile = volatileText_.contains(speaker);
    // Interim lines follow the committed turns, so the first index that can differ is
    // committedTurns_.size(). Nothing is noted when there was no line to remove.
    const auto dropVolatile = [this, speaker] {
        if (volatileText_.erase(speaker) > 0) {
            noteChangedTurn(committedTurns_.size());
        }
        volatileStart_.erase(speaker);
    };

    // An empty final update ends the interim line. An empty interim update leaves it standing.
    if (text.isEmpty()) {
        if (update.isFinal && hadVolatile) {
            dropVolatile();
            return Outcome::volatileChanged();
        }
        return Outcome::ignored();
    }

    // Facts worked out for the echo test are reused on insertion, so the text is not split into
    // words twice.
    std::optional<TextFacts> facts;
    if (speaker == Speaker::me && options_.suppressEcho) {
        facts = factsOf(text);
        // An echo also takes away the user's earlier interim line. The outcome is "ignored" just
        // when the update was interim and there was no such line.
        if (isEcho(*facts->words, end)) {
            dropVolatile();
            return hadVolatile || update.isFinal ? Outcome::droppedAsEcho() : Outcome::ignored();
        }
    }

    if (update.isFinal) {
        // The interim line goes first, so the same speech does not appear both as a line and as a
        // segment.
        dropVolatile();
        TranscriptSegment segment = newSegment(text, speaker, start, end);
        // insert() takes its own copy of the segment, so the local one can still be moved into the
        // outcome.
        insert(segment, facts ? std::move(*facts) : factsOf(text));
        return Outcome::committed(std::move(segment));
    }

    // A repeat of the same text is not reported, even if its times differ.
    if (const auto it = volatileText_.find(speaker);
        it != volatileText_.end() && text::canonicallyEqual(it->second, text)) {
        return Outcome::ignored();
    }
    volatileText_[speaker] = text;
    // try_emplace keeps the start of the first interim update, so the line holds its place in the
    // order while its text grows.
    volatileStart_.try_emplace(speaker, start);
    noteChangedTurn(committedTurns_.size());
    return Outcome::volatileChanged();
}

QList<TranscriptTurn> TranscriptAssembler::turns(bool includeVolatile) const {
    QList<TranscriptTurn> result = committedTurns_;
    if (includeVolatile) {
        result.append(volatileTurns());
    }
    return result;
}

// The index runs through the committed turns and on into the interim lines. With 5 committed
// turns, index 6 skips all of them and the first interim line.
QList<TranscriptTurn> TranscriptAssembler::turnsFrom(qsizetype index) const {
    const qsizetype committed = committedTurns_.size();
    QList<TranscriptTurn> result = committedTurns_.mid(std::min(index, committed));
    result.append(volatileTurns().mid(std::max<qsizetype>(index - committed, 0)));
    return result;
}

qsizetype TranscriptAssembler::takeFirstChangedTurn() {
    // After a read without further changes the stored value is the maximum. The limit turns it
    // into the number of turns, for which turnsFrom() returns an empty list.
    const qsizetype first = std::min(firstChangedTurn_, committedTurns_.size() + volatileTurns().size());
    firstChangedTurn_ = std::numeric_limits<qsizetype>::max();
    return first;
}

QList<TranscriptTurn> TranscriptAssembler::volatileTurns() const {
    QList<TranscriptTurn> lines;
    for (const auto& [speaker, text] : volatileText_) {
        if (text.isEmpty()) {
            continue;
        }
        // A line without a known start is placed last by means of distantFuture.
        const auto start = volatileStart_.find(speaker);
        const double at = start != volatileStart_.end() ? start->second : distantFuture;
        // The id depends on the speaker alone, so it stays the same from update to update; there
        // is at most one line per speaker.
        lines.append({u"volatile-"_s + name(speaker), speaker, text, at, at, true});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const TranscriptTurn& a, const TranscriptTurn& b) {
        return a.startedAt < b.startedAt;
    });
    return lines;
}

// Replaces the text of a segment if the new version plausibly renders the same speech; id, speaker
// and times stay as they are. An empty result means that the segment was left unchanged.
std::optional<TranscriptSegment> TranscriptAssembler::revise(const QString& segmentID, QStringView text,
                                                             double minimumSimilarity) {
    const QString cleaned = clean(text);
    if (cleaned.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype index = indexOf(segmentID);
    if (index < 0) {
        return std::nullopt;
    }
    auto& segment = segments_[index];
    if (text::canonicallyEqual(cleaned, segment.text) || isTypicalHallucination(cleaned)) {
        return std::nullopt;
    }
    TextFacts facts = factsOf(cleaned);
    // Both names are references, one into `facts` and one into facts_[index], so the move further
    // down must come after their last use.
    const QStringList& newWords = *facts.words;
    const QStringList& oldWords = wordsAt(index);
    if (newWords.isEmpty() || oldWords.isEmpty()) {
        return std::nullopt;
    }
    // Neither list is empty here, so the division is defined. Against 10 old words, 4 to 30 new
    // ones pass; 3 give 0.3 and are refused.
    const double ratio = double(newWords.size()) / double(oldWords.size());
    if (ratio < 0.33 || ratio > 3) {
        return std::nullopt;
    }
    // The text is refused when both measures are low. Letter pairs rescue words that are split or
    // spelled differently: "can not" and "cannot" share no word but all their letter pairs.
    if (wordSimilarity(oldWords, newWords) < minimumSimilarity &&
        letterSimilarity(segment.text, cleaned) < 0.3) {
        return std::nullopt;
    }
    // Text, facts and turns must change together, since the rebuild takes the length from facts_
    // and the wording from the segment.
    segment.text = cleaned;
    facts_[index] = std::move(facts);
    rebuildTurnsFrom(index);
    return segment;
}

// Stores the text directly, without the echo test and without touching interim lines. The segment
// has no duration: its start and end are both `at`.
std::optional<TranscriptSegment> TranscriptAssembler::append(QStringView text, Speaker speaker, double at) {
    const QString cleaned = clean(text);
    if (cleaned.isEmpty()) {
        return std::nullopt;
    }
    TranscriptSegment segment = newSegment(cleaned, speaker, at, at);
    insert(segment, factsOf(cleaned));
    return segment;
}

std::optional<TranscriptSegment> TranscriptAssembler::setEnd(const QString& segmentID, double to) {
    const qsizetype index = indexOf(segmentID);
    if (index < 0) {
        return std::nullopt;
    }
    auto& segment = segments_[index];
    // The end may move either way but not before the start: for a start of 10, a value of 8 gives
    // 10. The turns are rebuilt because the end decides the gap to the next segment, which may now
    // merge or split off.
    segment.endedAt = std::max(segment.startedAt, to);
    rebuildTurnsFrom(index);
    return segment;
}

// Options and session id are kept. Index 0 is noted because no earlier turn remains valid.
void TranscriptAssembler::clear() {
    noteChangedTurn(0);
    segments_.clear();
    facts_.clear();
    committedTurns_.clear();
    turnSpans_.clear();
    volatileText_.clear();
    volatileStart_.clear();
}

std::optional<QString> TranscriptAssembler::volatileText(Speaker speaker) const {
    const auto it = volatileText_.find(speaker);
    if (it == volatileText_.end() || it->second.isEmpty()) {
        return std::nullopt;
    }
    return it->second;
}

bool TranscriptAssembler::isEmpty() const {
    return segments_.isEmpty() && std::none_of(volatileText_.begin(), volatileText_.end(),
                                               [](const auto& entry) { return !entry.second.isEmpty(); });
}

// Collapses each run of white space into one space in a single pass. The space is written when the
// next visible character arrives, so a trailing run leaves nothing, and a leading run is not even
// remembered.
QString TranscriptAssembler::clean(QStringView text) {
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        // Every white-space and line-break character lies in the Basic Multilingual Plane.
        if (text::isWhitespaceOrNewline(c.unicode())) {
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace) {
            result += u' ';
            pendingSpace = false;
        }
        result += c;
    }
    return result;
}

QString TranscriptAssembler::withoutSoundTags(QStringView text) {
    // Matches from "[" to the next "]". The tag becomes a space so that its neighbours do not
    // fuse, and clean() then collapses the spaces: "so [music] yes" gives "so yes". An unclosed
    // bracket stays.
    static const text::RegularExpression tag(uR"(\[[^\]]*\])");
    // The pattern cannot backtrack; should a limit still be hit, the tags stay.
    return clean(tag.replaceAll(text, u" ").value_or(text.toString()));
}

QString TranscriptAssembler::latinised(QStringView text) {
    if (!containsDevanagari(text)) {
        return text.toString();
    }
    const auto& transliterator = text::LatinTransliterator::shared();
    // Working piece by piece leaves pieces without Devanagari, such as English words in a mixed
    // sentence, exactly as they are. If a step yields no result, the text from the step before is
    // used.
    QStringList pieces = text.toString().split(u' ');
    for (auto& piece : pieces) {
        if (!containsDevanagari(piece)) {
            continue;
        }
        QString latin = transliterator.toLatin(piece).value_or(piece);
        latin = transliterator.withoutDiacritics(latin).value_or(latin);
        // Just the pieces that held Devanagari get here, so the apostrophe of an English "don't"
        // elsewhere in the text survives.
        latin.remove(u'\'');
        latin.remove(QChar(0x02BC));
        piece = latin;
    }
    return pieces.join(u' ');
}

// A phrase must be the whole text, while a fragment may occur anywhere in it. Both are compared
// with the words joined by spaces, so case and punctuation do not matter: "Thank you!" matches,
// "thank you, go on" does not. New entries must be written in that form.
bool TranscriptAssembler::isTypicalHallucination(QStringView text) {
    static const std::array phrases = {u"thank you"_s, u"thanks"_s,   u"thank you very much"_s,
                                       u"you"_s,       u"bye"_s,      u"bye bye"_s,
                                       u"music"_s,     u"applause"_s, u"silence"_s};
    static const std::array fragments = {u"for watching"_s, u"subscribe"_s, u"amara org"_s,
                                         u"subtitles by"_s};
    const QString joined = QuestionDetector::words(text).join(u' ');
    return std::find(phrases.begin(), phrases.end(), joined) != phrases.end() ||
           std::any_of(fragments.begin(), fragments.end(),
                       [&joined](const QString& fragment) { return joined.contains(fragment); });
}

double TranscriptAssembler::similarity(QStringView a, QStringView b) {
    return wordSimilarity(QuestionDetector::words(a), QuestionDetector::words(b));
}

// Twice the shared pairs divided by all pairs, from 0 to 1. "abc" has the pairs ab and bc, "abd"
// has ab and bd: one is shared, which gives 2 / 4 = 0.5. Without any pair on either side the
// result is 0.
double TranscriptAssembler::letterSimilarity(QStringView a, QStringView b) {
    const auto pairsA = letterPairs(a);
    const auto pairsB = letterPairs(b);
    const int sum = total(pairsA) + total(pairsB);
    if (sum == 0) {
        return 0;
    }
    int shared = 0;
    for (auto it = pairsA.begin(); it != pairsA.end(); ++it) {
        shared += std::min(*it, pairsB.value(it.key(), 0));
    }
    return 2.0 * shared / sum;
}

TranscriptAssembler::TextFacts TranscriptAssembler::factsOf(const QString& text) {
    return {text::graphemeCount(text), QuestionDetector::words(text)};
}

// Splits the words on first request and keeps them in facts_. The returned reference points into
// that list, so it must not be used after segments are inserted or replaced.
const QStringList& TranscriptAssembler::wordsAt(qsizetype segmentIndex) {
    auto& words = facts_[segmentIndex].words;
    if (!words) {
        words = QuestionDetector::words(segments_[segmentIndex].text);
    }
    return *words;
}

double TranscriptAssembler::wordSimilarity(const QStringList& a, const QStringList& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return 0;
    }
    auto counts = multiset(a);
    const qsizetype matches = consumeMatches(counts, b);
    // Dividing by the shorter list means that a text contained in a longer one scores 1: "yes i
    // know" against "yes i really know that" has 3 matches out of 3.
    return double(matches) / double(std::min(a.size(), b.size()));
}

// Tests whether enough of the user's words were recently said by the other side. Fewer than three
// words are not judged, since so short a reply could match by chance.
bool TranscriptAssembler::isEcho(const QStringList& words, double around) {
    if (words.size() < 3) {
        return false;
    }
    QHash<QString, int> pool;
    for (qsizetype i = segments_.size() - 1; i >= 0; --i) {
        const auto& segment = segments_[i];
        if (segment.speaker == Speaker::me) {
            continue;
        }
        // The walk ends at the first of the other side's segments that is too old.
        if (around - segment.endedAt > options_.echoWindow) {
            break;
        }
        for (const auto& word : wordsAt(i)) {
            ++pool[word];
        }
    }
    // The other side's interim text counts too, because the echo can arrive before their words are
    // final.
    if (const auto them = volatileText_.find(Speaker::them); them != volatileText_.end()) {
        for (const auto& word : QuestionDetector::words(them->second)) {
            ++pool[word];
        }
    }
    if (pool.isEmpty()) {
        return false;
    }
    // The share is taken of the user's words: 3 of 4 found in the pool give 0.75. Word order plays
    // no part.
    const qsizetype matches = consumeMatches(pool, words);
    return double(matches) / double(words.size()) >= options_.echoSimilarity;
}

void TranscriptAssembler::insert(TranscriptSegment segment, TextFacts facts) {
    qsizetype position = segments_.size();
    // The strict comparison places a segment after those with the same start, so equal times keep
    // their order of arrival.
    while (position > 0 && segments_[position - 1].startedAt > segment.startedAt) {
        --position;
    }
    segments_.insert(position, std::move(segment));
    // The facts must go in at the same position before the rebuild, which reads both lists by one
    // index.
    facts_.insert(position, std::move(facts));
    rebuildTurnsFrom(position);
}

// Regroups from the turn that holds the segment and keeps the earlier ones. With spans starting at
// segments 0, 3 and 7, index 5 finds the span at 7, so `keep` is 1 and the rebuild starts at
// segment 3.
void TranscriptAssembler::rebuildTurnsFrom(qsizetype segmentIndex) {
    const auto holder =
        std::upper_bound(turnSpans_.begin(), turnSpans_.end(), segmentIndex,
                         [](qsizetype index, const TurnSpan& span) { return index < span.firstSegment; });
    const qsizetype keep = holder == turnSpans_.begin() ? 0 : qsizetype(holder - turnSpans_.begin()) - 1;
    // Must be read before the resize below drops this span. After an insertion the later spans
    // hold outdated indexes, which does no harm as they are all made anew.
    const qsizetype start = turnSpans_.isEmpty() ? 0 : turnSpans_[keep].firstSegment;
    noteChangedTurn(keep);
    committedTurns_.resize(keep);
    turnSpans_.resize(keep);

    for (qsizetype i = start; i < segments_.size(); ++i) {
        const auto& segment = segments_[i];
        const qsizetype length = facts_[i].length;
        if (!committedTurns_.isEmpty()) {
            auto& last = committedTurns_.back();
            auto& span = turnSpans_.back();
            // The 1 stands for the joining space: with a limit of 100, a turn of 60 takes a
            // segment of 39 but not one of 40. A segment over the limit is not cut; it becomes a
            // turn of its own.
            if (last.speaker == segment.speaker && segment.startedAt - last.endedAt <= options_.mergeGap &&
                span.length + length + 1 <= options_.maxTurnCharacters) {
                // The first segment may join the kept turn before the rebuilt ones.
                noteChangedTurn(committedTurns_.size() - 1);
                last.text += u' ';
                last.text += segment.text;
                // A segment may end before the turn does when the two overlap, so the later end is
                // kept.
                last.endedAt = std::max(last.endedAt, segment.endedAt);
                span.length += length + 1;
                continue;
            }
        }
        // The turn takes the id of its first segment, so its id stays the same while further
        // segments are merged into it.
        committedTurns_.append(
            {segment.id, segment.speaker, segment.text, segment.startedAt, segment.endedAt, false});
        turnSpans_.append({i, length});
    }
}

TranscriptSegment TranscriptAssembler::newSegment(const QString& text, Speaker speaker, double start,
                                                  double end) const {
    return {
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), sessionID_, speaker, text, start, end};
}

// Gives -1 for an unknown id, which revise() and setEnd() answer with an empty result.
qsizetype TranscriptAssembler::indexOf(const QString& segmentID) const {
    const auto it = std::find_if(segments_.begin(), segments_.end(),
                                 [&segmentID](const TranscriptSegment& s) { return s.id == segmentID; });
    return it == segments_.end() ? -1 : qsizetype(it - segments_.begin());
}

} // namespace velmo::core
