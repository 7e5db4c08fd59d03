#include "Net/ErrorBodyExcerpt.h"

#include "Text/TextRules.h"

namespace velmo::core {

void ErrorBodyExcerpt::addLine(QByteArrayView line) {
    if (isComplete()) {
        return;
    }
    ++lines_;
    if (line.isEmpty()) {
        return;
    }
    // Boundaries before the start of the last character stay where they are whatever follows it.
    const qsizetype before = characters_ > 0 ? characters_ - 1 : 0;
    text_.append(QString::fromUtf8(line));
    const QStringView tail = QStringView(text_).sliced(lastCharacterStart_);
    characters_ = before + text::graphemeCount(tail);
    lastCharacterStart_ = text_.size() - text::graphemeSuffix(tail, 1).size();
}

} // namespace velmo::core
