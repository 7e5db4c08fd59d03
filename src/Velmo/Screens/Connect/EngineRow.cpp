/*
 * Shows which engine writes the answers and whether it can be used. The constructor puts a spinner
 * and a status label in the row's trailing area and connects changes of engine status, engine
 * choice, server model and server address to refresh(). Each refresh reads the model and settings
 * again, so the signals need to carry no data into it.
 */
#include "Screens/Connect/EngineRow.h"

#include "Components/ProgressSpinner.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Screens/Connect/StatusLabel.h"

#include <QHBoxLayout>
#include <Settings/AppSettings.h>

namespace velmo::app {

EngineRow::EngineRow(AppModel& model, core::AppSettings& settings, QWidget* parent)
    : SettingRow(QStringLiteral("sparkles"), QStringLiteral("AI answers"), QString(), nullptr, parent),
      model_(model), settings_(settings) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    spinner_ = new ProgressSpinner(ProgressSpinner::smallDiameter, controls);
    status_ = new StatusLabel(QString(), QString(), Theme::live(), controls);
    row->addWidget(spinner_);
    row->addWidget(status_);
    setTrailing(controls);
    connect(&model_.engines(), &EngineSelector::engineStatusChanged, this, &EngineRow::refresh);
    connect(&settings_, &core::AppSettings::engineChanged, this, &EngineRow::refresh);
    connect(&settings_, &core::AppSettings::serverModelChanged, this, &EngineRow::refresh);
    connect(&settings_, &core::AppSettings::serverBaseURLChanged, this, &EngineRow::refresh);
    // Sets the first state, as the signals report only later changes.
    refresh();
}

void EngineRow::refresh() {
    const auto& status = model_.engineStatus();
    // The caption is set even without a status, so the row describes the chosen engine while the
    // spinner is shown.
    setCaption(ConnectTexts::engineCaption(status, settings_));
    spinner_->setVisible(!status);
    status_->setVisible(status.has_value());
    if (!status)
        return;
    if (status->isReady())
        status_->set(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Ready"), Theme::live());
    else
        status_->set(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Unavailable"),
                     Theme::warning());
}

} // namespace velmo::app
