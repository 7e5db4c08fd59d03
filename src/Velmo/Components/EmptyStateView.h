#pragma once

#include "Components/Metrics.h"

#include <QWidget>
#include <functional>
#include <optional>

class QSpacerItem;
class QVBoxLayout;

namespace velmo::app {

class ProminentButton;
class SymbolView;
class TextLabel;

// What a page shows when it has nothing to list: a large accent symbol, a title and a message,
// centred in all the space it is given, and a button only when both its title and its action
// are given.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal messageMaxWidth = 360;

    EmptyStateView(const QString& symbol, const QString& title, const QString& message,
                   const std::optional<QString>& actionTitle = std::nullopt,
                   std::function<void()> action = nullptr, QWidget* parent = nullptr);

    void setMetrics(const Metrics& metrics);

    TextLabel* titleLabel() const { return title_; }
    TextLabel* messageLabel() const { return message_; }
    // The action's button; none unless both its title and its action were given.
    ProminentButton* actionButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMetrics();
    void updateMessageWidth();

    Metrics metrics_;
    QVBoxLayout* column_;
    SymbolView* symbol_;
    TextLabel* title_;
    TextLabel* message_;
    QSpacerItem* belowSymbol_;
    QSpacerItem* aboveButton_;
    ProminentButton* button_ = nullptr;
};

} // namespace velmo::app
