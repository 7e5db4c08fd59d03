/*
 * Builds the card once, in the constructor, from the problem text, font size, opacity and metrics
 * it is given. The toggle then flips between the full card and its header through setCollapsed,
 * which hides the divider and body without destroying them. The body's height is worked out a
 * single time by fitBody, so a different problem, font size or scale takes a new card.
 */
#include "Overlay/ProblemCard.h"

#include "Components/Divider.h"
#include "Components/IconButton.h"
#include "Components/MarkdownView.h"
#include "Components/PieceFrames.h"
#include "Components/SchemeScrollBar.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

constexpr qreal headerPoints = 11.5;
constexpr qreal toggleSize = 22;

} // namespace

ProblemCard::ProblemCard(const QString& problem, qreal fontSize, int opacity, const Metrics& metrics,
                         QWidget* parent)
    : GlassBackground(std::max(opacity, 70), 18, parent), problem_(problem), metrics_(metrics) {
    setMetrics(metrics);
    PieceFrames::reportsPieceFrame(this);
    setFixedWidth(metrics.pixels(cardWidth));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    header->setSpacing(metrics.pixels(6));
    header->setContentsMargins(metrics.pixels(10), metrics.pixels(5), metrics.pixels(10), metrics.pixels(5));
    auto* symbol = new SymbolView(QStringLiteral("doc.text"), headerPoints, Theme::accent(), this);
    symbol->setMetrics(metrics);
    header->addWidget(symbol);
    auto* title = new TextLabel(QStringLiteral("Coding problem"), headerPoints, QFont::Medium, this);
    title->setMetrics(metrics);
    header->addWidget(title);
    header->addStretch(1);
    toggle_ = new IconButton(QStringLiteral("chevron.up"), QStringLiteral("Hide the problem"),
                             GlassButtonStyle::Kind::quiet, toggleSize, this);
    toggle_->setMetrics(metrics);
    connect(toggle_, &IconButton::clicked, this, [this] { setCollapsed(!isCollapsed_); });
    header->addWidget(toggle_);
    column->addLayout(header);

    divider_ = new Divider(0.4, this);
    column->addWidget(divider_);

    body_ = new QScrollArea(this);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the scroll bar, and of the parentless content widget
    // passed to setWidget below.
    body_->setVerticalScrollBar(new SchemeScrollBar(metrics));
    body_->setAutoFillBackground(false);
    body_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* padding = new QVBoxLayout(content);
    padding->setContentsMargins(metrics.pixels(14), metrics.pixels(10), metrics.pixels(14),
                                metrics.pixels(10));
    markdown_ = new MarkdownView(problem, fontSize, content);
    markdown_->setMetrics(metrics);
    padding->addWidget(markdown_);
    padding->addStretch(1);
    body_->setWidget(content);
    // The scroll area makes its widget opaque; the glass has to show through.
    content->setAutoFillBackground(false);
    column->addWidget(body_);
    // Comes last because it measures the Markdown view, which must already have its metrics.
    fitBody();
}

// Hidden widgets take no room in the layout, so a folded card shrinks to its header. Setting the
// same value twice does no harm.
void ProblemCard::setCollapsed(bool collapsed) {
    isCollapsed_ = collapsed;
    toggle_->setSymbol(collapsed ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"));
    toggle_->setHelp(collapsed ? QStringLiteral("Show the problem") : QStringLiteral("Hide the problem"));
    divider_->setVisible(!collapsed);
    body_->setVisible(!collapsed);
}

void ProblemCard::fitBody() {
    // The text's height at the body's width, padded, held between the two limits.
    const int textWidth = metrics_.pixels(cardWidth) - 2 * metrics_.pixels(14);
    const int content = markdown_->heightForWidth(textWidth) + 2 * metrics_.pixels(10);
    body_->setFixedHeight(
        std::clamp(content, metrics_.pixels(minBodyHeight), metrics_.pixels(maxBodyHeight)));
}

} // namespace velmo::app
