#include "Components/SegmentedPicker.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace velmo::app {

namespace {

constexpr qreal fontPoints = 12;
constexpr int inset = 2;
constexpr qreal radius = 6;

} // namespace

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->setContentsMargins(inset, inset, inset, inset);
    row_->setSpacing(0);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        update();
        emit activated(index);
    });
}

void SegmentedPicker::addSegment(const QString& text, const QString& symbol) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Metrics().font(fontPoints));
    button->setToolButtonStyle(symbol.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(13, 13));
    group_->addButton(button, static_cast<int>(segments_.size()));
    segments_.append(button);
    symbols_.append(symbol);
    row_->addWidget(button);
    restyle();
}

QAbstractButton* SegmentedPicker::segment(int index) const {
    return segments_.value(index);
}

int SegmentedPicker::currentIndex() const {
    return group_->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index) {
    if (index == currentIndex())
        return;
    if (QAbstractButton* button = segment(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    update();
}

void SegmentedPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SegmentedPicker::restyle() {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor text = Theme::primary().resolved(scheme);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1;"
                                 " padding: 3px 10px; }")
                      .arg(text.name()));
    for (int i = 0; i < segments_.size(); ++i)
        if (!symbols_[i].isEmpty())
            segments_[i]->setIcon(SymbolImage::pixmap(symbols_[i], 13, text, devicePixelRatioF()));
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = Theme::primary().resolved(scheme);
    track.setAlphaF(scheme == ColorScheme::dark ? 0.08 : 0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), radius + inset, radius + inset);
    if (QAbstractButton* chosen = group_->checkedButton()) {
        const QRectF plate = QRectF(chosen->geometry());
        painter.setBrush(QColor(0, 0, 0, scheme == ColorScheme::dark ? 60 : 25));
        painter.drawRoundedRect(plate.translated(0, 0.5), radius, radius);
        // The raised colour of the dark scheme is darker than the track, so the plate lightens instead.
        painter.setBrush(scheme == ColorScheme::dark ? QColor(255, 255, 255, 64) : Theme::raised(scheme));
        painter.drawRoundedRect(plate, radius, radius);
    }
}

} // namespace velmo::app
