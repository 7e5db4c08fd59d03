#pragma once

#include "Components/Metrics.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velmo::app {

class SymbolView;
class TextLabel;

// One row of a settings group: an accent symbol tile, the title with an optional caption under it
// (wrapped onto as many lines as it needs, never cut), flexible space and the trailing controls.
class SettingRow : public QWidget {
    Q_OBJECT

public:
    SettingRow(const QString& symbol, const QString& title, const std::optional<QString>& caption,
               QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCaption(const std::optional<QString>& caption);
    void setSymbol(const QString& symbol);
    // Replaces the trailing controls (the row takes ownership).
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return trailing_; }
    void setMetrics(const Metrics& metrics);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* captionLabel() const { return caption_; }

private:
    void applyMetrics();

    Metrics metrics_;
    QHBoxLayout* row_;
    QVBoxLayout* texts_;
    SymbolView* tile_;
    TextLabel* title_;
    TextLabel* caption_;
    QPointer<QWidget> trailing_;
};

} // namespace velmo::app
