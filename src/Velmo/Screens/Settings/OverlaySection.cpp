/*
 * Edits the look and position of the overlay: opacity, text size, zoom, theme and anchor. The
 * constructor fills the pickers first, then lays out the rows, then binds each control to its
 * setting. Opacity, zoom and position name an AppSettings method to carry out the change, while
 * text size and theme are bound by the setting alone. The reset goes straight to the settings and
 * touches no control.
 */
#include "Screens/Settings/OverlaySection.h"

#include "Components/Metrics.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingBinding.h"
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

// The box has no parent yet; it gets one when it is placed in a row. Its width follows its
// contents, unlike a picker with a fixed width, so longer titles still fit.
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
    // The number of entries comes from the tuning table and the titles from sizeNames, so both
    // must grow together. Index 3 reads "Extra large"; a fifth size at index 4 would get an empty
    // title, as QStringList::value() returns a default past the end. The index itself is stored as
    // item data, as a qint64.
    for (int index = 0; index < static_cast<int>(core::OverlayTuning::fontSizes.size()); ++index)
        textSize_->addItem(sizeNames.value(index), qint64(index));
    theme_->addSegment(QStringLiteral("Auto"));
    theme_->addSegment(QStringLiteral("Light"));
    theme_->addSegment(QStringLiteral("Dark"));
    // Walks the enum's own table, so a new anchor listed there appears here without a change. The
    // item data is the enum value and not the row, which keeps the two independent of the table's
    // order.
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
    // The reset button has no icon or title, so it gets a plain row; the stretch before it pushes
    // it to the far end.
    auto* resetRow = new QWidget;
    auto* row = new QHBoxLayout(resetRow);
    row->setContentsMargins(0, 6, 0, 6);
    row->addStretch(1);
    QPushButton* resetButton = makeButton(QStringLiteral("Reset overlay appearance"));
    row->addWidget(resetButton, 0, Qt::AlignVCenter);
    addRow(resetRow);

    // The lambda renders the value in two forms: a short label for the eye and words for assistive
    // technology. An opacity of 80 is described as "80 percent".
    SettingBinding::bind(opacity_, settings_, core::setting::overlayOpacity,
                         &core::AppSettings::adjustOpacity, [](ValueStepper& stepper, qint64 opacity) {
                             stepper.setLabel(opacityLabel(opacity));
                             stepper.setAccessibleDescription(QString::number(opacity) +
                                                              QStringLiteral(" percent"));
                         });
    // Zoom is a double where opacity is a whole number, so it has its own formatter, and it sets
    // no accessible description.
    SettingBinding::bind(zoom_, settings_, core::setting::zoom, &core::AppSettings::adjustZoom,
                         [](ValueStepper& stepper, double zoom) { stepper.setLabel(zoomLabel(zoom)); });
    SettingBinding::bind(textSize_, settings_, core::setting::fontSizeIndex);
    SettingBinding::bind(theme_, settings_, core::setting::overlayTheme);
    // Choosing a place drops the offset from it.
    SettingBinding::bind(position_, settings_, core::setting::anchor, &core::AppSettings::snap);
    connect(resetButton, &QPushButton::clicked, this, &OverlaySection::reset);
}

// Position is reset by a separate call after the appearance, using the same snap() as the picker,
// so the overlay returns to the top centre.
void OverlaySection::reset() {
    settings_.resetAppearance();
    settings_.snap(core::OverlayAnchor::topCenter);
}

} // namespace velmo::app
