#pragma once

#include "Screens/Settings/SettingsSection.h"

#include <QStringList>

class QComboBox;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class SegmentedPicker;
class ValueStepper;

// How the floating overlay looks and where it sits, and a reset of its appearance.
class OverlaySection final : public SettingsSection {
    Q_OBJECT

public:
    // Indexed like the overlay's text sizes.
    static inline const QStringList sizeNames = {QStringLiteral("Small"), QStringLiteral("Medium"),
                                                 QStringLiteral("Large"), QStringLiteral("Extra large")};

    explicit OverlaySection(core::AppSettings& settings, QWidget* parent = nullptr);

private:
    void reset();

    core::AppSettings& settings_;
    ValueStepper* opacity_;
    QComboBox* textSize_;
    ValueStepper* zoom_;
    SegmentedPicker* theme_;
    QComboBox* position_;
};

} // namespace velmo::app
