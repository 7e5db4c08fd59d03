#pragma once

#include "Components/Color.h"

#include <QWidget>

namespace velmo::app {

class SymbolView;
class TextLabel;

// A short state beside a row's controls: a symbol and a word, both in one colour, 11.5 points.
class StatusLabel final : public QWidget {
    Q_OBJECT

public:
    StatusLabel(const QString& symbol, const QString& text, const Color& color, QWidget* parent = nullptr);

    void set(const QString& symbol, const QString& text, const Color& color);
    QString text() const;
    QString symbol() const;

private:
    SymbolView* symbol_;
    TextLabel* text_;
};

} // namespace velmo::app
