/*
 * Builds a row of checkable buttons in an exclusive group, which holds the current choice; the
 * picker stores no index itself. Clicks leave through the chosen signal, while setting the index
 * from code stays silent. Colours are worked out again whenever the palette changes.
 */
#include "Screens/Practice/SegmentedPicker.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace velmo::app {

SegmentedPicker::SegmentedPicker(const QString& accessibleName, const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The group id equals the position in titles, so the ids that the other methods pass around
    // are plain indexes from 0.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        group_->addButton(button, int(i));
        row->addWidget(button);
    }
    // idClicked follows clicks and not check changes, which keeps setCurrentIndex silent. Clicking
    // the segment already chosen emits it again.
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
    applyColors();
}

void SegmentedPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void SegmentedPicker::applyColors() {
    // The chosen segment is filled with the accent, so it reads as chosen in both schemes. The style
    // goes on the segments: a style sheet of the picker's own would stop the scheme's palette here.
    const ColorScheme scheme = SchemePalette::schemeOf(palette());
    // HexArgb keeps the alpha of translucent colours, which the plain name would drop.
    const QString style =
        QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 3px 12px; }"
                       "QPushButton:checked { background: %4; border-color: %4; color: white; }")
            .arg(Theme::separator().resolved(scheme).name(QColor::HexArgb),
                 Theme::controlBackground().resolved(scheme).name(QColor::HexArgb),
                 Theme::primary().resolved(scheme).name(QColor::HexArgb),
                 Theme::accent().resolved(scheme).name(QColor::HexArgb));
    for (auto* button : group_->buttons())
        button->setStyleSheet(style);
}

// Gives -1 while no segment is checked, as on a new picker.
int SegmentedPicker::currentIndex() const {
    return group_->checkedId();
}

// An index without a segment, such as -1, leaves the choice as it is; it does not clear it. The
// exclusive group unchecks the previous segment.
void SegmentedPicker::setCurrentIndex(int index) {
    if (auto* button = group_->button(index))
        button->setChecked(true);
}

// Null for an index without a segment.
QPushButton* SegmentedPicker::segment(int index) const {
    return qobject_cast<QPushButton*>(group_->button(index));
}

} // namespace velmo::app
