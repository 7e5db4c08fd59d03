/*
 * Draws a rounded area behind a LimitedTextEdit and reports its text, with an optional character
 * counter below. Document changes pass through onContentsChanged, which lets the editor cut the
 * text first, then updates the counter and emits textChanged if the text differs from lastText_.
 * The limit reaches the editor only at the first show. When the document's size changes,
 * updateGeometry makes the layout ask again for the size hints, which derive the height from the
 * text.
 */
#include "Components/PlaceholderTextEditor.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/LimitedTextEdit.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Text/TextRules.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace velmo::app {

namespace {

constexpr qreal fontPoints = 13;
constexpr qreal counterPoints = 10.5;
constexpr qreal padding = 6;
// With the padding this puts the text (and the placeholder) 11 points from the left edge.
constexpr qreal documentMargin = 5;
constexpr qreal cornerRadius = 8;
constexpr qreal borderWidth = 0.75;
constexpr qreal spacing = 4;

QString grouped(qsizetype number) {
    QLocale locale;
    // Clearing the omit flag makes the locale group digits even if its defaults leave separators
    // out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(number));
}

} // namespace

PlaceholderTextEditor::PlaceholderTextEditor(const QString& placeholder, qreal minHeight,
                                             std::optional<int> limit, QWidget* parent)
    : QWidget(parent), minHeight_(minHeight), limit_(limit), editor_(new LimitedTextEdit(this)),
      counter_(new TextLabel(QString(), counterPoints, QFont::Normal, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setPlaceholderText(placeholder);
    editor_->setTabChangesFocus(true);
    // The rounded background drawn behind shows through.
    QPalette clear = editor_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(clear);
    editor_->viewport()->setAutoFillBackground(false);
    // Its height is decided here, from the text.
    editor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    counter_->setTone(TextLabel::Tone::tertiary);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(editor_, 1);
    column->addWidget(counter_);

    // Both connections belong to the document and layout the editor has now; if either were
    // replaced, changes would no longer arrive here.
    connect(editor_->document(), &QTextDocument::contentsChanged, this,
            &PlaceholderTextEditor::onContentsChanged);
    connect(editor_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    applyMetrics();
    updateCounter(QString());
}

QString PlaceholderTextEditor::text() const {
    return editor_->toPlainText();
}

void PlaceholderTextEditor::setText(const QString& text) {
    // The last text seen is the editor's text, without converting the document again.
    if (text == lastText_) {
        return;
    }
    // The counter, lastText_ and textChanged follow through onContentsChanged, so the signal also
    // fires for text set by code.
    editor_->setPlainText(text);
}

void PlaceholderTextEditor::setLimit(std::optional<int> limit) {
    limit_ = limit;
    // Before the first show the new limit is only stored and shown in the counter; showEvent hands
    // it to the editor.
    if (shown_) {
        editor_->setLimit(limit_);
    }
    updateCounter(text());
}

QString PlaceholderTextEditor::counterText() const {
    // isHidden() tells whether the counter is switched off even before the window is shown, when
    // isVisible() would be false either way.
    return counter_->isHidden() ? QString() : counter_->text();
}

void PlaceholderTextEditor::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    applyMetrics();
}

void PlaceholderTextEditor::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int inner = metrics_.pixels(padding);
    column->setSpacing(metrics_.pixels(spacing));
    // The editor's frame is the rounded area; its text is inset by the padding.
    editor_->setContentsMargins(inner, inner, inner, inner);
    editor_->setFont(metrics_.font(fontPoints));
    editor_->document()->setDocumentMargin(metrics_.scaled(documentMargin));
    editor_->setMinimumHeight(std::max(0, metrics_.pixels(minHeight_)));
    counter_->setMetrics(metrics_);
    updateGeometry();
}

void PlaceholderTextEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        // The text it is first shown with stays as it is until it changes.
        shown_ = true;
        editor_->setLimit(limit_);
    }
}

void PlaceholderTextEditor::onContentsChanged() {
    // Input in the editor arrives already cut; a text set from outside is cut here, and the cut is the
    // change that gets announced.
    if (editor_->keepWithinLimit()) {
        return;
    }
    const QString current = editor_->toPlainText();
    updateCounter(current);
    if (current != lastText_) {
        // Stored before the signal, so a slot that passes the same text back to setText returns at
        // once. The comparison above also keeps formatting changes, which fire contentsChanged
        // too, from being announced.
        lastText_ = current;
        emit textChanged(current);
    }
}

void PlaceholderTextEditor::updateCounter(const QString& text) {
    counter_->setVisible(limit_.has_value());
    if (limit_) {
        counter_->setText(grouped(core::text::graphemeCount(text)) + QStringLiteral(" / ") +
                          grouped(*limit_));
    }
}

QRectF PlaceholderTextEditor::areaRect() const {
    return QRectF(editor_->geometry());
}

int PlaceholderTextEditor::areaHeightHint() const {
    // The document's height already includes its margins, so only the padding is added, above and
    // below. At zoom 1 a document 40 high needs 40 + 12 = 52; with a minHeight_ of 80 the result
    // is 80.
    const qreal content = editor_->document()->size().height() + 2 * metrics_.scaled(padding);
    return std::max(metrics_.pixels(minHeight_), int(std::ceil(content)));
}

QSize PlaceholderTextEditor::sizeHint() const {
    int height = areaHeightHint();
    if (!counter_->isHidden()) {
        height += metrics_.pixels(spacing) + counter_->sizeHint().height();
    }
    // The width is only a preference, since the Expanding policy lets a layout stretch the widget.
    return {metrics_.pixels(200), height};
}

// Leaves the text out of account, so a layout short of room can squeeze the widget down to
// minHeight_ plus the counter, however long the text is.
QSize PlaceholderTextEditor::minimumSizeHint() const {
    int height = metrics_.pixels(minHeight_);
    if (!counter_->isHidden()) {
        height += metrics_.pixels(spacing) + counter_->sizeHint().height();
    }
    return {metrics_.pixels(60), height};
}

// Child widgets paint after their parent, so the text of the transparent editor lands on this
// background. The fill comes before the border, which would otherwise be painted over.
void PlaceholderTextEditor::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QRectF area = areaRect();
    const qreal radius = metrics_.scaled(cornerRadius);
    const qreal border = metrics_.scaled(borderWidth);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::textBackground().resolved(scheme));
    painter.drawPath(ContinuousRoundedRect::path(area, radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::separator().resolved(scheme), border));
    painter.drawPath(ContinuousRoundedRect::innerStrokePath(area, radius, border));
}

} // namespace velmo::app
