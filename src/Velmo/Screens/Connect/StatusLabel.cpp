/*
 * Pairs a symbol with a text at one size and in one colour, and lets set replace symbol, text and
 * colour in one call.
 */
#include "Screens/Connect/StatusLabel.h"

#include "Components/SymbolView.h"
#include "Components/TextLabel.h"

#include <QHBoxLayout>

namespace velmo::app {

namespace {
// Shared by the symbol and the text, so their sizes stay matched.
constexpr qreal points = 11.5;
}

StatusLabel::StatusLabel(const QString& symbol, const QString& text, const Color& color, QWidget* parent)
    : QWidget(parent), symbol_(new SymbolView(symbol, points, color, this)),
      text_(new TextLabel(text, points, QFont::Normal, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(symbol_);
    row->addWidget(text_);
    // The symbol got its colour in its constructor; the text label takes it separately.
    text_->setColor(color);
}

void StatusLabel::set(const QString& symbol, const QString& text, const Color& color) {
    symbol_->setSymbol(symbol);
    symbol_->setColor(color);
    text_->setText(text);
    text_->setColor(color);
}

QString StatusLabel::text() const {
    return text_->text();
}

QString StatusLabel::symbol() const {
    return symbol_->symbol();
}

} // namespace velmo::app
