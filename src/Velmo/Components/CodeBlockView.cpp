/*
 * Stacks a header row, a divider and a sideways-scrolling label on a painted plate. New code comes
 * in through setCode and a new scale through setMetrics; when something changed, both end in
 * renderCode, which rebuilds the label's markup and refits the scroll area. The plain source stays
 * in code_, apart from the markup, and the copy button reads it at the press, so it copies the
 * latest code unescaped.
 */
#include "Components/CodeBlockView.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/CopyButton.h"
#include "Components/Divider.h"
#include "Components/GlassBackground.h"
#include "Components/SchemePalette.h"
#include "Components/SidewaysScrollArea.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

// Points between the code's lines.
constexpr qreal codeLineSpacing = 2;

} // namespace

// Members are initialised in the order the class declares them, so header_ must stay declared
// before caption_ and copy_, which take it as their parent.
CodeBlockView::CodeBlockView(const std::optional<QString>& language, const QString& code, qreal fontSize,
                             QWidget* parent)
    : QWidget(parent), code_(code), fontSize_(fontSize), header_(new QWidget(this)),
      caption_(new TextLabel(caption(language), captionPoints, QFont::Medium, header_)),
      copy_(new CopyButton(
          QStringLiteral("Copy code"), captionPoints, [this] { return code_; }, header_)),
      scroller_(new SidewaysScrollArea(this)), codeLabel_(new QLabel) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    caption_->setTone(TextLabel::Tone::secondary);

    auto* headerRow = new QHBoxLayout(header_);
    headerRow->addWidget(caption_);
    headerRow->addStretch(1);
    headerRow->addWidget(copy_);

    codeLabel_->setTextFormat(Qt::RichText);
    codeLabel_->setWordWrap(false);
    codeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroller_->setWidget(codeLabel_);
    // The scroll area paints its widget's background; the plate behind shows through instead.
    codeLabel_->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(new Divider(0.5, this));
    column->addWidget(scroller_);
    // Called directly because setMetrics would return early: the default metrics equal the ones
    // already held.
    applyMetrics();
}

// A missing and an empty language word are treated alike; "Swift" becomes "swift".
QString CodeBlockView::caption(const std::optional<QString>& language) {
    return language && !language->isEmpty() ? language->toLower() : QStringLiteral("code");
}

void CodeBlockView::setCode(const std::optional<QString>& language, const QString& code) {
    caption_->setText(caption(language));
    // The caption is set before this test because the language can change while the code stays the
    // same.
    if (code == code_) {
        return;
    }
    code_ = code;
    renderCode();
}

void CodeBlockView::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    applyMetrics();
}

void CodeBlockView::applyMetrics() {
    header_->layout()->setContentsMargins(metrics_.pixels(10), metrics_.pixels(6), metrics_.pixels(10),
                                          metrics_.pixels(6));
    caption_->setFont(metrics_.monospacedFont(captionPoints, QFont::Medium));
    copy_->setMetrics(metrics_);
    codeLabel_->setFont(metrics_.monospacedFont(fontSize_ * 0.9));
    const int padding = metrics_.pixels(codePadding);
    codeLabel_->setContentsMargins(padding, padding, padding, padding);
    // The line spacing is baked into the markup in pixels, so a new scale needs new markup even
    // for unchanged code.
    renderCode();
}

// The pre style keeps line breaks and runs of spaces. The spacing is written with two decimals, so
// 2.5 becomes "2.50px". The code is filled in last, so a "%1" inside it is not mistaken for a
// placeholder.
void CodeBlockView::renderCode() {
    // Rich text only for the line spacing: the code itself is escaped, every character of it.
    codeLabel_->setText(QStringLiteral("<div style=\"white-space:pre; -qt-line-height-type:line-distance; "
                                       "line-height:%1px\">%2</div>")
                            .arg(metrics_.scaled(codeLineSpacing), 0, 'f', 2)
                            .arg(code_.toHtmlEscaped()));
    // Has to follow the new text, which changes the size the label needs.
    scroller_->fitWidget();
}

void CodeBlockView::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QRectF plate(rect());
    const qreal radius = metrics_.scaled(cornerRadius);
    const qreal hairline = metrics_.scaled(GlassBackground::hairlineWidth);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black at alpha 89 of 255 covers about 35 percent, at 13 about 5 percent.
    painter.setBrush(QColor(0, 0, 0, scheme == ColorScheme::dark ? 89 : 13));
    painter.drawPath(ContinuousRoundedRect::path(plate, radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::hairline(scheme), hairline));
    painter.drawPath(ContinuousRoundedRect::innerStrokePath(plate, radius, hairline));
}

} // namespace velmo::app
