/*
 * Builds a row of checkable buttons whose ids in an exclusive group are their positions. The group
 * holds the choice: currentIndex() reads it, a click reaches activated() through idClicked, and
 * setCurrentIndex() changes it from code without that signal. The picker paints the background and
 * the plate first and its child segments come on top, so a change of choice has to repaint the
 * picker as well as the buttons.
 */
#include "Components/SegmentedPicker.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

namespace velmo::app {

namespace {

constexpr qreal fontPoints = 12;
constexpr int inset = 2;
constexpr qreal radius = 6;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;
constexpr qreal symbolSide = 13;
constexpr int symbolGap = 4;

// A segment draws only its symbol and text; the picker draws the plate under the chosen one.
class Segment final : public QAbstractButton {
public:
    Segment(const QString& text, const QString& symbol, QWidget* parent)
        : QAbstractButton(parent), symbol_(symbol) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(Metrics().font(fontPoints));
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // This width must match the one in paintEvent(), or the content would not fit its padding.
        // A text 30 wide with a symbol asks for 30 + (13 + 4) + 2 * 10 = 67.
        const int symbolWidth = symbol_.isEmpty() ? 0 : qRound(symbolSide) + symbolGap;
        return {metrics.horizontalAdvance(text()) + symbolWidth + 2 * horizontalPadding,
                metrics.height() + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = Theme::primary().resolved(SchemePalette::schemeOf(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        const int symbolWidth = symbol_.isEmpty() ? 0 : qRound(symbolSide) + symbolGap;
        int x = (width() - textWidth - symbolWidth) / 2;
        if (!symbol_.isEmpty()) {
            SymbolImage::paint(painter, QRectF(x, (height() - symbolSide) / 2, symbolSide, symbolSide),
                               symbol_, color);
            x += symbolWidth;
        }
        painter.setPen(color);
        painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString symbol_;
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->setContentsMargins(inset, inset, inset, inset);
    row_->setSpacing(0);
    group_->setExclusive(true);
    // idClicked comes from clicks and not from setChecked(), which keeps setCurrentIndex() silent.
    // A click on the segment already chosen also arrives here, so activated() can repeat an index.
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        update();
        emit activated(index);
    });
}

void SegmentedPicker::addSegment(const QString& text, const QString& symbol) {
    auto* segment = new Segment(text, symbol, this);
    // The id is the list's size before the append, so the first segment gets 0 and ids match list
    // positions; appending first would shift them by one.
    group_->addButton(segment, static_cast<int>(segments_.size()));
    segments_.append(segment);
    row_->addWidget(segment);
}

QAbstractButton* SegmentedPicker::segment(int index) const {
    // value() gives null for an index outside the list; setCurrentIndex() relies on that to clear
    // the choice.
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
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. This branch is reached with an index that has no segment, such as
        // -1.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    update();
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0, 0, 0, 70) : QColor(0, 0, 0, 18));
    // The outer radius is 6 + 2 = 8, so its corners run parallel to those of the plate, which lies
    // 2 pixels further in.
    painter.drawRoundedRect(QRectF(rect()), radius + inset, radius + inset);
    if (QAbstractButton* chosen = group_->checkedButton()) {
        const QRectF plate = QRectF(chosen->geometry());
        painter.setBrush(QColor(0, 0, 0, dark ? 80 : 30));
        // The dark copy, half a pixel lower, shows as a thin shadow along the plate's bottom edge.
        painter.drawRoundedRect(plate.translated(0, 0.5), radius, radius);
        painter.setBrush(dark ? QColor(255, 255, 255, 40) : QColor(Qt::white));
        painter.drawRoundedRect(plate, radius, radius);
    }
}

} // namespace velmo::app
