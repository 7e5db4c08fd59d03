/*
 * Shows text in a limited number of lines, cutting the last with an ellipsis, and lets the user
 * select and copy from it. shownLines does the layout and runs afresh for painting, hit testing
 * and height, so these agree on where lines break. With each shown character it records the offset
 * in the full text. The selection, anchor_ and cursor_, is kept in full-text offsets, so it still
 * fits after a resize, and copying takes from the full text rather than from the shown lines.
 */
#include "Components/LineLimitedLabel.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace velmo::app {

// At least one line is kept, since shownLines needs a last line to hold the rest of the text.
LineLimitedLabel::LineLimitedLabel(const QString& text, qreal points, QFont::Weight weight, int maxLines,
                                   QWidget* parent)
    : QWidget(parent), text_(text), points_(points), weight_(weight), maxLines_(std::max(1, maxLines)),
      color_(Theme::primary()) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

void LineLimitedLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void LineLimitedLabel::setColor(const Color& color) {
    color_ = color;
    update();
}

void LineLimitedLabel::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

// In each result, sources has one entry more than text has characters. Entry i is the full-text
// offset of character i, and the extra one is the offset for a cursor after the last character.
QList<LineLimitedLabel::ShownLine> LineLimitedLabel::shownLines(int width) const {
    const QFont font = labelFont();
    QTextLayout layout(text_, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<ShownLine> shown;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        ShownLine shownLine;
        // With a limit of 3, the first two lines are taken as wrapped and the third goes to the
        // code below.
        if (shown.size() < maxLines_ - 1) {
            int start = line.textStart();
            int end = start + line.textLength();
            while (start < end && text_[start].isSpace())
                ++start;
            while (end > start && text_[end - 1].isSpace())
                --end;
            shownLine.text = text_.mid(start, end - start);
            // The inclusive end supplies the extra entry.
            for (int i = start; i <= end; ++i)
                shownLine.sources.append(i);
            shown.append(shownLine);
            continue;
        }
        // The last line takes the rest of the text, its runs of white space made single spaces,
        // cut to the width.
        bool spaceBefore = false;
        for (int i = line.textStart(); i < text_.size(); ++i) {
            if (text_[i].isSpace()) {
                spaceBefore = !shownLine.text.isEmpty();
                continue;
            }
            if (spaceBefore) {
                shownLine.text += u' ';
                // The single space stands for the whole run and points at its last character: an a
                // and a b with two spaces between them give the offsets 0, 2, 3 and the closing 4.
                shownLine.sources.append(i - 1);
                spaceBefore = false;
            }
            shownLine.text += text_[i];
            shownLine.sources.append(i);
        }
        shownLine.sources.append(int(text_.size()));
        const QString elided =
            QFontMetricsF(font).elidedText(shownLine.text, Qt::ElideRight, std::max(1, width));
        if (elided != shownLine.text) {
            // The ellipsis stands for every character after the ones kept.
            const qsizetype kept = elided.size() - 1;
            // When the text is elided to Hel…, 3 characters are kept and 4 entries stay: the
            // fourth gives the ellipsis the offset of the first hidden character. The end of the
            // text follows as the closing entry.
            shownLine.sources.resize(kept + 1);
            shownLine.sources.append(int(text_.size()));
            shownLine.text = elided;
        }
        shown.append(shownLine);
        break;
    }
    layout.endLayout();
    return shown;
}

QStringList LineLimitedLabel::lines(int width) const {
    QStringList texts;
    for (const auto& line : shownLines(width))
        texts.append(line.text);
    return texts;
}

void LineLimitedLabel::setSelectable(bool selectable) {
    selectable_ = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    // Equal ends mean that nothing is selected.
    anchor_ = cursor_ = 0;
    update();
}

QString LineLimitedLabel::selectedText() const {
    QString text = text_.mid(std::min(anchor_, cursor_), std::abs(cursor_ - anchor_));
    // Line separators break lines within the label; plain text elsewhere expects a newline.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

int LineLimitedLabel::offsetAt(const QPoint& point) const {
    const auto shown = shownLines(width());
    if (shown.isEmpty() || point.y() < 0)
        return 0;
    const qreal spacing = QFontMetricsF(labelFont()).lineSpacing();
    // A point below the text falls on the last line, so a drag that leaves the label downwards
    // still selects there.
    const auto row = std::min<qsizetype>(shown.size() - 1, qsizetype(point.y() / spacing));
    const auto& line = shown[row];
    QTextLayout layout(line.text, labelFont());
    layout.beginLayout();
    QTextLine only = layout.createLine();
    // Asking for more columns than there are characters keeps the text on one line, whatever its
    // width.
    only.setNumColumns(int(line.text.size()) + 1);
    layout.endLayout();
    return line.sources[std::clamp(only.xToCursor(point.x()), 0, int(line.sources.size()) - 1)];
}

void LineLimitedLabel::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    anchor_ = cursor_ = offsetAt(event->position().toPoint());
    dragging_ = true;
    update();
}

void LineLimitedLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    cursor_ = offsetAt(event->position().toPoint());
    update();
}

void LineLimitedLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
}

void LineLimitedLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_)
        return QWidget::mouseDoubleClickEvent(event);
    const int offset = offsetAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
    words.setPosition(offset);
    // A click at the start of a word keeps that offset; stepping back from there would select what
    // comes before it. In "one two", offset 5 steps back to 4 and offset 4 stays, and both select
    // up to 7.
    const int start = words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                          ? offset
                          : int(std::max<qsizetype>(0, words.toPreviousBoundary()));
    words.setPosition(start);
    anchor_ = start;
    // toNextBoundary gives −1 when there is no further boundary, which here becomes an empty
    // selection.
    cursor_ = int(std::max<qsizetype>(start, words.toNextBoundary()));
    update();
}

bool LineLimitedLabel::event(QEvent* event) {
    if (selectable_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key press to this widget instead of firing a
        // shortcut bound to the same keys.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LineLimitedLabel::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        // An empty selection leaves the clipboard as it was, though the key is still consumed.
        if (anchor_ != cursor_)
            QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        anchor_ = 0;
        cursor_ = int(text_.size());
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

int LineLimitedLabel::heightForWidth(int width) const {
    // Empty text takes no height. Rows advance by lineSpacing here, in offsetAt and in paintEvent;
    // the three must stay the same, or clicks would land on the wrong line.
    const qsizetype count = text_.isEmpty() ? 0 : lines(width).size();
    return int(std::ceil(count * QFontMetricsF(labelFont()).lineSpacing()));
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetricsF font(labelFont());
    const int natural = int(std::ceil(font.horizontalAdvance(text_)));
    return {natural, heightForWidth(natural)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    return {0, int(std::ceil(QFontMetricsF(labelFont()).lineSpacing()))};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(color_.resolved(SchemePalette::schemeOf(this)));
    const int from = std::min(anchor_, cursor_);
    const int to = std::max(anchor_, cursor_);
    qreal y = 0;
    for (const auto& line : shownLines(width())) {
        // The characters whose place in the text lies in the selection.
        int first = -1;
        int last = -1;
        for (int i = 0; i < line.text.size(); ++i) {
            // The offsets never decrease along a line, so the matches form one run from first to
            // last. An empty selection matches nothing, and the line is drawn plainly.
            if (line.sources[i] >= from && line.sources[i] < to) {
                if (first < 0)
                    first = i;
                last = i + 1;
            }
        }
        if (first < 0) {
            // drawText places the baseline, hence the ascent; QTextLayout::draw below takes the
            // top edge.
            painter.drawText(QPointF(0, y + metrics.ascent()), line.text);
        } else {
            QTextLayout layout(line.text, font);
            layout.beginLayout();
            layout.createLine().setNumColumns(int(line.text.size()) + 1);
            layout.endLayout();
            QTextLayout::FormatRange highlight;
            highlight.start = first;
            highlight.length = last - first;
            // Naming the active group keeps the selection's colours the same when the window is
            // inactive.
            highlight.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
            highlight.format.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
            layout.draw(&painter, QPointF(0, y), {highlight});
        }
        y += metrics.lineSpacing();
    }
}

} // namespace velmo::app
