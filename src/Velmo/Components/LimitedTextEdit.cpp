#include "Components/LimitedTextEdit.h"

#include "Text/TextRules.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

namespace velmo::app {

LimitedTextEdit::LimitedTextEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { keepShapes(position, added); });
}

void LimitedTextEdit::keepShapes(int position, int added) {
    const QTextBlock last = document()->findBlock(position + added);
    for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last) {
            break;
        }
    }
}

void LimitedTextEdit::setLimit(std::optional<int> limit) {
    limit_ = limit;
}

qsizetype LimitedTextEdit::plainLength() const {
    // Every character of the document, paragraph breaks included, is one UTF-16 code unit of the
    // plain text; the document adds one closing paragraph break.
    return document()->characterCount() - 1;
}

bool LimitedTextEdit::keepWithinLimit() {
    // No more code units than the limit means no more characters either: nothing to count.
    if (!limit_ || plainLength() <= *limit_) {
        return false;
    }
    // Document positions match the plain text's UTF-16 offsets (a paragraph break is one position).
    const QString text = toPlainText();
    const qsizetype keep = core::text::graphemePrefix(text, std::max(0, *limit_)).size();
    if (keep >= text.size()) {
        return false;
    }
    QTextCursor cursor(document());
    cursor.setPosition(int(keep));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

template <typename Input> void LimitedTextEdit::limited(Input input) {
    QTextCursor block(document());
    block.beginEditBlock();
    input();
    keepWithinLimit();
    block.endEditBlock();
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
    // Typing well within the limit keeps the document's own merging of keystrokes into undo steps.
    if (!limit_ || plainLength() + event->text().size() <= *limit_ ||
        core::text::graphemeCount(toPlainText()) + core::text::graphemeCount(event->text()) <= *limit_) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    limited([&] { QTextEdit::keyPressEvent(event); });
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!limit_) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    limited([&] { QTextEdit::inputMethodEvent(event); });
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!limit_) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    limited([&] { QTextEdit::insertFromMimeData(source); });
}

} // namespace velmo::app
