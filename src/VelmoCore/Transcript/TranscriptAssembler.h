#pragma once

#include "Models/Speaker.h"
#include "Models/TranscriptSegment.h"
#include "Speech/SpeechUpdate.h"
#include "Transcript/TranscriptTurn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <map>
#include <optional>

namespace velmo::core {

// Turns the recogniser results of both sides of a conversation into one session's transcript:
// committed segments in start order, one unfinished (volatile) line per speaker, echo suppression
// for microphone text that repeats the other side, and the merged turns to display.
//
// A plain value without locks: the owner serialises all calls (the live session calls it on the
// main thread, in arrival order); copies are independent. The static helpers are pure and safe
// from any thread. Characters are counted as user-perceived characters; words follow the shared
// word rule and compare in canonical composition.
class TranscriptAssembler {
public:
    struct Options {
        // Largest pause (seconds) between two segments of one speaker that still merges them.
        double mergeGap = 3.5;
        // Largest length of a merged turn's text, in characters.
        int maxTurnCharacters = 700;
        bool suppressEcho = true;
        // How far back (seconds) the other side's speech counts for the echo test.
        double echoWindow = 8.0;
        // Share of the microphone words found among the other side's recent words that makes echo.
        double echoSimilarity = 0.72;

        bool operator==(const Options&) const = default;
    };

    struct Outcome {
        enum class Kind { committed, volatileChanged, droppedAsEcho, ignored };

        Kind kind = Kind::ignored;
        // The new segment, for `committed` only.
        std::optional<TranscriptSegment> segment;

        static Outcome committed(TranscriptSegment segment) { return {Kind::committed, std::move(segment)}; }
        static Outcome volatileChanged() { return {Kind::volatileChanged, std::nullopt}; }
        static Outcome droppedAsEcho() { return {Kind::droppedAsEcho, std::nullopt}; }
        static Outcome ignored() { return {Kind::ignored, std::nullopt}; }

        bool operator==(const Outcome&) const = default;
    };

    // The time of a volatile turn whose start is unknown: later than any real time (4001-01-01).
    static constexpr double distantFuture = 64092211200.0;

    // The segments are expected in start order, as the database returns them.
    explicit TranscriptAssembler(QString sessionID);
    TranscriptAssembler(QString sessionID, Options options, QList<TranscriptSegment> segments = {});

    const QString& sessionID() const { return sessionID_; }
    const Options& options() const { return options_; }
    void setOptions(const Options& options);
    // Ordered by start; equal starts keep insertion order.
    const QList<TranscriptSegment>& segments() const { return segments_; }

    // Applies one recogniser result; the update's offsets count from `streamStart`.
    Outcome apply(const SpeechUpdate& update, Speaker speaker, double streamStart);
    // Consecutive segments of one speaker merged; volatile lines after them when asked for.
    QList<TranscriptTurn> turns(bool includeVolatile) const;
    // The turns with volatile lines from `index` on.
    QList<TranscriptTurn> turnsFrom(qsizetype index) const;
    // The index from which the turns with volatile lines may differ from what they were at the
    // previous call (from 0 at the first call); the turns before it are unchanged. Every call
    // starts afresh, so a reader that calls it after its changes can follow the turns by their
    // tail. No change since: the number of turns.
    qsizetype takeFirstChangedTurn();
    // Replaces a segment's text by a better transcription when the new text is plausible.
    std::optional<TranscriptSegment> revise(const QString& segmentID, QStringView text,
                                            double minimumSimilarity);
    // Adds a segment directly: no echo test, volatile lines untouched.
    std::optional<TranscriptSegment> append(QStringView text, Speaker speaker, double at);
    // Moves the end of the first segment with that id, never before its start.
    std::optional<TranscriptSegment> setEnd(const QString& segmentID, double to);
    void clear();
    // The speaker's unfinished line, if any.
    std::optional<QString> volatileText(Speaker speaker) const;
    bool isEmpty() const;

    // Runs of white space and line breaks become one space; the ends are trimmed.
    static QString clean(QStringView text);
    // Bracketed tags such as "[music]" become a space; the result is cleaned.
    static QString withoutSoundTags(QStringView text);
    // Space-separated pieces holding Devanagari are written in Latin letters without diacritics.
    static QString latinised(QStringView text);
    // Phrases a recogniser typically invents on silence ("thank you", "subscribe", …).
    static bool isTypicalHallucination(QStringView text);
    // Shared words (as multisets) over the smaller word count, 0 to 1.
    static double similarity(QStringView a, QStringView b);
    // Dice coefficient over adjacent character pairs of the joined words, 0 to 1.
    static double letterSimilarity(QStringView a, QStringView b);

private:
    // What never changes about a segment's text, kept so that turns and the echo test do not
    // recount the whole transcript. Words of stored segments are worked out when first needed.
    struct TextFacts {
        qsizetype length = 0;
        std::optional<QStringList> words;
    };

    // Where a committed turn begins in segments_, and its text's length in characters.
    struct TurnSpan {
        qsizetype firstSegment = 0;
        qsizetype length = 0;
    };

    static TextFacts factsOf(const QString& text);
    static double wordSimilarity(const QStringList& a, const QStringList& b);
    bool isEcho(const QStringList& words, double around);
    const QStringList& wordsAt(qsizetype segmentIndex);
    void insert(TranscriptSegment segment, TextFacts facts);
    TranscriptSegment newSegment(const QString& text, Speaker speaker, double start, double end) const;
    qsizetype indexOf(const QString& segmentID) const;
    QList<TranscriptTurn> volatileTurns() const;
    void noteChangedTurn(qsizetype index) { firstChangedTurn_ = std::min(firstChangedTurn_, index); }
    // Rebuilds the committed turns from the one that holds segment `segmentIndex` onwards; the
    // turns before it cannot change, because merging only ever looks at the last turn.
    void rebuildTurnsFrom(qsizetype segmentIndex);

    QString sessionID_;
    Options options_;
    QList<TranscriptSegment> segments_;
    // Parallel to segments_.
    QList<TextFacts> facts_;
    // The committed turns, kept up to date by every change of the segments, and their spans.
    QList<TranscriptTurn> committedTurns_;
    QList<TurnSpan> turnSpans_;
    std::map<Speaker, QString> volatileText_;
    std::map<Speaker, double> volatileStart_;
    // Lowered by every change of the turns, raised again by takeFirstChangedTurn().
    qsizetype firstChangedTurn_ = 0;
};

} // namespace velmo::core
