#include "Components/EmptyStateView.h"

#include "Components/ProminentButton.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QSpacerItem>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr qreal margin = 30;
constexpr qreal spacing = 10;
constexpr qreal belowSymbolGap = 2;
constexpr qreal aboveButtonGap = 6;

} // namespace

EmptyStateView::EmptyStateView(const QString& symbol, const QString& title, const QString& message,
                               const std::optional<QString>& actionTitle, std::function<void()> action,
                               QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)),
      symbol_(new SymbolView(symbol, 34, Theme::accent(), this)),
      title_(new TextLabel(title, 16, QFont::DemiBold, this)),
      message_(new TextLabel(message, 13, QFont::Normal, this)), belowSymbol_(new QSpacerItem(0, 0)),
      aboveButton_(new QSpacerItem(0, 0)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    message_->setTone(TextLabel::Tone::secondary);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Its width is the column's; its side margins (set on resize) keep the text at its maximum width, and
    // must not hold the column open when it shrinks.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    message_->setSizePolicy(wrapping);

    // Spacer items take no stack spacing around them, so they add exactly their own height.
    column_->addStretch(1);
    column_->addWidget(symbol_, 0, Qt::AlignHCenter);
    column_->addItem(belowSymbol_);
    // The texts span the column so that they wrap at its width (the message at its own maximum)
    // instead of at the narrow width a word-wrapped label would pick for itself.
    column_->addWidget(title_);
    column_->addWidget(message_);
    if (actionTitle && action) {
        button_ = new ProminentButton(*actionTitle, Theme::accent(), ProminentButton::Size::large, this);
        connect(button_, &QPushButton::clicked, this, std::move(action));
        column_->addItem(aboveButton_);
        column_->addWidget(button_, 0, Qt::AlignHCenter);
    } else {
        delete aboveButton_;
        aboveButton_ = nullptr;
    }
    column_->addStretch(1);
    applyMetrics();
}

void EmptyStateView::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    applyMetrics();
}

void EmptyStateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMessageWidth();
}

void EmptyStateView::updateMessageWidth() {
    // Centred and at most the message's width: the label spans the column with equal side margins.
    const int available =
        contentsRect().width() - column_->contentsMargins().left() - column_->contentsMargins().right();
    const int side = std::max(0, (available - metrics_.pixels(messageMaxWidth)) / 2);
    if (message_->contentsMargins() != QMargins(side, 0, side, 0)) {
        message_->setContentsMargins(side, 0, side, 0);
    }
}

void EmptyStateView::applyMetrics() {
    const int outer = metrics_.pixels(margin);
    column_->setContentsMargins(outer, outer, outer, outer);
    column_->setSpacing(metrics_.pixels(spacing));
    belowSymbol_->changeSize(0, metrics_.pixels(belowSymbolGap), QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (aboveButton_) {
        aboveButton_->changeSize(0, metrics_.pixels(aboveButtonGap), QSizePolicy::Minimum,
                                 QSizePolicy::Fixed);
    }
    symbol_->setMetrics(metrics_);
    title_->setMetrics(metrics_);
    message_->setMetrics(metrics_);
    updateMessageWidth();
    if (button_) {
        button_->setMetrics(metrics_);
    }
    column_->invalidate();
}

} // namespace velmo::app
