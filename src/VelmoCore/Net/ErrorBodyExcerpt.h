#pragma once

#include <QByteArrayView>
#include <QString>

namespace velmo::core {

// The start of an HTTP error body as text: its lines joined with nothing between them, read until
// the text holds more than `limit` characters (the line that crosses it kept whole) or more than
// `limit` lines have come, so that a body of empty lines cannot keep the reading going. Characters
// are counted as the user sees them, once each: only the last one is counted again when a line is
// added, as the line may extend it.
class ErrorBodyExcerpt {
public:
    explicit ErrorBodyExcerpt(qsizetype limit) : limit_(limit) {}

    // `line` is UTF-8 without its line break. Ignored once the excerpt is complete.
    void addLine(QByteArrayView line);

    bool isComplete() const { return characters_ > limit_ || lines_ > limit_; }
    const QString& text() const { return text_; }
    qsizetype lines() const { return lines_; }
    qsizetype characters() const { return characters_; }

private:
    qsizetype limit_;
    QString text_;
    qsizetype lines_ = 0;
    qsizetype characters_ = 0;
    // Where the last character of the text begins.
    qsizetype lastCharacterStart_ = 0;
};

} // namespace velmo::core
