#include "Screens/Settings/OverlaySection.h"

#include "Components/Metrics.h"
#include "Components/SegmentedPicker.h"
#include "Components/ValueStepper.h"
#include "Screens/Settings/SettingsTexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <Settings/AppSettings.h>
#include <Settings/OverlayAnchor.h>
#include <Settings/OverlayTuning.h>

namespace velmo::app {

namespace {

QComboBox* makePicker(const QString& accessibleName) {
    auto* picker = new QComboBox;
    picker->setAccessibleName(accessibleName);
    picker->setFont(Metrics().font(13));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

} // namespace

OverlaySection::OverlaySection(core::AppSettings& settings, QWidget* parent)
    : SettingsSection(QStringLiteral("Overlay"), parent), settings_(settings),
      opacity_(new ValueStepper(QStringLiteral("Opacity"), 12.5)),
      textSize_(makePicker(QStringLiteral("Answer text size"))),
      zoom_(new ValueStepper(QStringLiteral("Zoom"), 12.5)),
      theme_(new SegmentedPicker(QStringLiteral("Overlay theme"))),
      position_(makePicker(QStringLiteral("Position"))) {
    for (int index = 0; index < static_cast<int>(core::OverlayTuning::fontSizes.size()); ++index)
        textSize_->addItem(sizeNames.value(index), index);
    theme_->addSegment(QStringLiteral("Auto"));
    theme_->addSegment(QStringLiteral("Light"));
    theme_->addSegment(QStringLiteral("Dark"));
    for (const auto& entry : core::EnumTable<core::OverlayAnchor>::cases)
        position_->addItem(core::title(entry.value), static_cast<int>(entry.value));

    addSettingRow(QStringLiteral("circle.dotted"), QStringLiteral("Opacity"),
                  QStringLiteral("How solid the overlay background is"), opacity_);
    addSettingRow(QStringLiteral("textformat.size"), QStringLiteral("Answer text size"), std::nullopt,
                  textSize_);
    addSettingRow(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom"),
                  QStringLiteral("Scales the whole overlay"), zoom_);
    addSettingRow(QStringLiteral("moon"), QStringLiteral("Overlay theme"), std::nullopt, theme_);
    addSettingRow(QStringLiteral("rectangle.inset.topleft.filled"), QStringLiteral("Position"),
                  QStringLiteral("Where the overlay sits on screen"), position_);
    auto* resetRow = new QWidget;
    auto* row = new QHBoxLayout(resetRow);
    row->setContentsMargins(0, 6, 0, 6);
    row->addStretch(1);
    QPushButton* resetButton = makeButton(QStringLiteral("Reset overlay appearance"));
    row->addWidget(resetButton, 0, Qt::AlignVCenter);
    addRow(resetRow);

    connect(opacity_, &ValueStepper::stepped, this, [this](int steps) { settings_.adjustOpacity(steps); });
    connect(zoom_, &ValueStepper::stepped, this, [this](int steps) { settings_.adjustZoom(steps); });
    connect(textSize_, &QComboBox::activated, this,
            [this](int index) { settings_.setFontSizeIndex(textSize_->itemData(index).toInt()); });
    connect(theme_, &SegmentedPicker::activated, this,
            [this](int index) { settings_.setOverlayTheme(static_cast<core::ThemeChoice>(index)); });
    connect(position_, &QComboBox::activated, this, [this](int index) {
        settings_.snap(static_cast<core::OverlayAnchor>(position_->itemData(index).toInt()));
    });
    connect(resetButton, &QPushButton::clicked, this, &OverlaySection::reset);
    connect(&settings_, &core::AppSettings::changed, this, &OverlaySection::refresh);
    refresh();
}

void OverlaySection::refresh() {
    opacity_->setLabel(opacityLabel(settings_.overlayOpacity()));
    opacity_->setAccessibleDescription(QString::number(settings_.overlayOpacity()) +
                                       QStringLiteral(" percent"));
    zoom_->setLabel(zoomLabel(settings_.zoom()));
    textSize_->setCurrentIndex(textSize_->findData(static_cast<int>(settings_.fontSizeIndex())));
    theme_->setCurrentIndex(static_cast<int>(settings_.overlayTheme()));
    position_->setCurrentIndex(position_->findData(static_cast<int>(settings_.anchor())));
}

void OverlaySection::reset() {
    settings_.resetAppearance();
    settings_.snap(core::OverlayAnchor::topCenter);
}

} // namespace velmo::app
