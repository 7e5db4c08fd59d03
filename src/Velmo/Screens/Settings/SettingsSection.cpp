/*
 * Lays out one titled group of settings and fills its card row by row. A derived section calls
 * addSettingRow for the usual symbol, title, caption and control, or addRow for a widget of its
 * own. Both end in addRow, so the order of the calls is the order on screen.
 */
#include "Screens/Settings/SettingsSection.h"

#include "Components/Card.h"
#include "Components/Divider.h"
#include "Components/Metrics.h"
#include "Components/SectionTitle.h"
#include "Components/SettingRow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title), card_(new Card(14, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionTitle(title, this));
    column->addWidget(card_);
    card_->contentLayout()->setSpacing(0);
}

void SettingsSection::addRow(QWidget* row) {
    // The count is read before it is raised, so the first row gets no divider and three rows get
    // two.
    if (rows_++ > 0)
        card_->addWidget(new Divider(1.0, card_));
    card_->addWidget(row);
}

SettingRow* SettingsSection::addSettingRow(const QString& symbol, const QString& title,
                                           const std::optional<QString>& caption, QWidget* trailing) {
    auto* row = new SettingRow(symbol, title, caption, trailing, card_);
    addRow(row);
    return row;
}

QPushButton* SettingsSection::makeButton(const QString& text) {
    // Made without a parent: it has no owner until the caller puts it in a row or layout.
    auto* button = new QPushButton(text);
    button->setFont(Metrics().font(13));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace velmo::app
