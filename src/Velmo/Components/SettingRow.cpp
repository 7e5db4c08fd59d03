/*
 * Lays out a symbol tile, a column of title and caption, and an optional trailing widget in one
 * row. The constructor and setMetrics() both go through applyMetrics(), which rescales the
 * margins, the gaps and the three built-in parts together. The trailing widget gets no metrics
 * from the row.
 */
#include "Components/SettingRow.h"

#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr qreal rowSpacing = 12;
constexpr qreal verticalPadding = 7;
constexpr qreal textSpacing = 2;

} // namespace

SettingRow::SettingRow(const QString& symbol, const QString& title, const std::optional<QString>& caption,
                       QWidget* trailing, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), texts_(new QVBoxLayout),
      tile_(new SymbolView(symbol, 14, Theme::accent(), this)),
      title_(new TextLabel(title, 13, QFont::Medium, this)),
      caption_(new TextLabel(caption.value_or(QString()), 11.5, QFont::Normal, this)) {
    tile_->setFrameSize({26, 26});
    tile_->setTile(Theme::accent().withOpacity(0.12), 7);
    caption_->setTone(TextLabel::Tone::secondary);
    caption_->setWordWrap(true);
    // The caption label exists even when there is no caption; hidden, it takes no space in the
    // layout, and setCaption() can show it later. A caption that is present but empty still counts
    // as shown.
    caption_->setVisible(caption.has_value());

    texts_->addWidget(title_);
    texts_->addWidget(caption_);
    row_->addWidget(tile_, 0, Qt::AlignVCenter);
    // The texts take the free width, so the row's spacing is the least gap before the controls.
    row_->addLayout(texts_, 1);
    applyMetrics();
    setTrailing(trailing);
}

void SettingRow::setTitle(const QString& title) {
    title_->setText(title);
}

void SettingRow::setCaption(const std::optional<QString>& caption) {
    caption_->setText(caption.value_or(QString()));
    caption_->setVisible(caption.has_value());
}

void SettingRow::setSymbol(const QString& symbol) {
    tile_->setSymbol(symbol);
}

void SettingRow::setTrailing(QWidget* trailing) {
    // trailing_ is a QPointer, so a widget already deleted elsewhere reads as null here.
    // deleteLater() lets a handler of the old control replace that control while its signal is
    // still being delivered.
    if (trailing_) {
        row_->removeWidget(trailing_);
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing_) {
        row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
}

void SettingRow::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    applyMetrics();
}

void SettingRow::applyMetrics() {
    const int padding = metrics_.pixels(verticalPadding);
    row_->setContentsMargins(0, padding, 0, padding);
    row_->setSpacing(metrics_.pixels(rowSpacing));
    texts_->setSpacing(metrics_.pixels(textSpacing));
    tile_->setMetrics(metrics_);
    title_->setMetrics(metrics_);
    caption_->setMetrics(metrics_);
    row_->invalidate();
}

} // namespace velmo::app
