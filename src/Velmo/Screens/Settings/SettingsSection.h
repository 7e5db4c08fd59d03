#pragma once

#include <QWidget>
#include <optional>

class QPushButton;

namespace velmo::app {

class Card;
class SettingRow;

// One group of the settings page: its title over a card whose rows stand one under the other,
// a divider between each two.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }

protected:
    void addRow(QWidget* row);
    SettingRow* addSettingRow(const QString& symbol, const QString& title,
                              const std::optional<QString>& caption, QWidget* trailing = nullptr);
    // A plain push button at its natural size.
    QPushButton* makeButton(const QString& text);

private:
    QString title_;
    Card* card_;
    int rows_ = 0;
};

} // namespace velmo::app
