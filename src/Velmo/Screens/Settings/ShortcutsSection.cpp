/*
 * Shows the global shortcut switch and, below it, the list of shortcuts. The switch is bound to
 * the stored preference, and a change of that preference comes back as a signal that sets the
 * opacity of the list. The lines themselves depend on the model's unregistered shortcuts and are
 * rebuilt whole when these change. Dimming and lines are refreshed independently of each other.
 */
#include "Screens/Settings/ShortcutsSection.h"

#include "Components/SettingBinding.h"
#include "Components/ShortcutChip.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Model/AppModel.h"
#include "Screens/Settings/ShortcutLine.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <Settings/AppSettings.h>

namespace velmo::app {

namespace {

// Returns a widget without a parent, which the caller must place in a layout. The stretch after
// the title pushes the warning and the keys to the right edge.
QWidget* makeLine(const ShortcutLine& line) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    row->addWidget(new TextLabel(line.title, 12.5, QFont::Normal, holder), 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (line.inUseElsewhere) {
        auto* warning = new TextLabel(QStringLiteral("in use by another app"), 11, QFont::Normal, holder);
        warning->setColor(Color(Theme::warning()));
        row->addWidget(warning, 0, Qt::AlignVCenter);
    }
    // One chip for each entry: an action has a single entry, the chat line has two.
    for (const QString& keys : line.keys)
        row->addWidget(new ShortcutChip(keys, false, holder), 0, Qt::AlignVCenter);
    return holder;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. list_ has to stay
// declared before lines_ and dimming_, since both are constructed on it.
ShortcutsSection::ShortcutsSection(AppModel& model, core::AppSettings& settings, QWidget* parent)
    : SettingsSection(QStringLiteral("Shortcuts"), parent), model_(model), settings_(settings),
      enabled_(new ToggleSwitch(QStringLiteral("Global shortcuts"))), list_(new QWidget),
      lines_(new QVBoxLayout(list_)), dimming_(new QGraphicsOpacityEffect(list_)) {
    addSettingRow(
        QStringLiteral("keyboard"), QStringLiteral("Global shortcuts during sessions"),
        QStringLiteral("These work from any app while a session is live, and take priority over the "
                       "same shortcut in other apps."),
        enabled_);
    lines_->setContentsMargins(0, 6, 0, 6);
    lines_->setSpacing(0);
    // The effect sits on the container, so lines added by a later refreshLines are dimmed without
    // further work.
    list_->setGraphicsEffect(dimming_);
    addRow(list_);

    SettingBinding::bind(enabled_, settings_, core::setting::globalShortcutsEnabled);
    connect(&settings_, &core::AppSettings::globalShortcutsEnabledChanged, this,
            &ShortcutsSection::refreshDimming);
    connect(&model_, &AppModel::unregisteredShortcutsChanged, this, &ShortcutsSection::refreshLines);
    // The signals report later changes only, so the first state is set by hand.
    refreshDimming();
    refreshLines();
}

void ShortcutsSection::refreshDimming() {
    // Only the look changes: the list stays visible and enabled when the shortcuts are off.
    dimming_->setOpacity(settings_.globalShortcutsEnabled() ? 1.0 : dimmedOpacity);
}

void ShortcutsSection::refreshLines() {
    // takeAt hands over the layout item but leaves the widget a child of list_, so both are
    // deleted, the widget first because the item is what leads to it. On an empty layout takeAt
    // returns null and the loop ends.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ShortcutLine& line : ShortcutLine::make(model_.unregisteredShortcuts()))
        lines_->addWidget(makeLine(line));
}

} // namespace velmo::app
