/*
 * Shows one block of inline Markdown as rich text in a QLabel. The setters store their value and
 * call render, which builds the HTML anew from all the fields with resolved colours written into
 * it; that is why a palette change must render again. Measured heights are kept in a small ring of
 * entries that is emptied when the text, the font or the margins change.
 */
#include "Components/MarkdownText.h"

#include "Components/InlineMarkdown.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QUrl>

namespace velmo::app {

MarkdownText::MarkdownText(const QString& markdown, qreal points, QFont::Weight weight, QWidget* parent)
    : QLabel(parent), markdown_(markdown), points_(points), weight_(weight), color_(Theme::primary()) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    // With this off, QLabel emits linkActivated instead of opening the link itself, which gives
    // openLink the decision.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(this, &QLabel::linkActivated, this, &MarkdownText::openLink);
    setFont(metrics_.font(points_, weight_));
    render();
}

void MarkdownText::setMarkdown(const QString& markdown) {
    if (markdown == markdown_) {
        return;
    }
    markdown_ = markdown;
    render();
}

void MarkdownText::setColor(const Color& color) {
    color_ = color;
    render();
}

void MarkdownText::setLineSpacing(qreal points) {
    lineSpacing_ = points;
    render();
}

void MarkdownText::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    setFont(metrics_.font(points_, weight_));
    render();
}

void MarkdownText::render() {
    const ColorScheme scheme = SchemePalette::schemeOf(palette());
    const InlineMarkdown::Style style{QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                      Theme::accent().resolved(scheme)};
    QString block = QStringLiteral("<div style=\"white-space:pre-wrap; color:%1")
                        .arg(color_.resolved(scheme).name(QColor::HexArgb));
    if (lineSpacing_ > 0) {
        block += QStringLiteral("; -qt-line-height-type:line-distance; line-height:%1px")
                     .arg(metrics_.scaled(lineSpacing_), 0, 'f', 2);
    }
    block += QStringLiteral("\">") + InlineMarkdown::html(markdown_, style) + QStringLiteral("</div>");
    // Emptied before setText, so a height asked for while the text is being replaced is not
    // answered from the old one.
    forgetMeasures();
    setText(block);
}

int MarkdownText::heightForWidth(int width) const {
    for (const Measure& measure : measures_) {
        if (measure.width == width) {
            return measure.height;
        }
    }
    // Entries are reused in turn: with four slots, a fifth width overwrites the oldest one.
    Measure& measure = measures_[nextMeasure_];
    nextMeasure_ = (nextMeasure_ + 1) % measures_.size();
    measure = {width, QLabel::heightForWidth(width)};
    return measure.height;
}

void MarkdownText::forgetMeasures() const {
    measures_.fill(Measure{});
}

void MarkdownText::openLink(const QString& address) {
    // Strict parsing makes a malformed address an invalid URL instead of having Qt correct it.
    const QUrl url(address, QUrl::StrictMode);
    if (InlineMarkdown::isClickable(url)) {
        QDesktopServices::openUrl(url);
    }
}

void MarkdownText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new palette can mean another scheme, and the colours in the HTML are fixed values. The
    // other changes leave the HTML as it is and only make the kept heights stale.
    if (event->type() == QEvent::PaletteChange) {
        render();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange ||
               event->type() == QEvent::StyleChange) {
        forgetMeasures();
    }
}

} // namespace velmo::app
