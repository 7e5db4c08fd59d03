/*
 * Lays out and paints the meeting prompt: a brand mark beside a heading, a line naming the app,
 * and two buttons. The buttons only run the callbacks given to the constructor; closing the window
 * is left to its owner. Layout, fixed width and painting all allow for the same margin around the
 * card, so they have to change together.
 */
#include "App/MeetingPromptView.h"

#include "Components/BrandMark.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

MeetingPromptView::MeetingPromptView(const QString& appName, std::function<void()> start,
                                     std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin + 14, margin + 14, margin + 14, margin + 14);
    row->setSpacing(12);
    row->addWidget(new BrandMark(34, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("Meeting started?"), 13.5, QFont::DemiBold, this));
    auto* detail =
        new TextLabel(appName + QStringLiteral(" is using your microphone."), 12, QFont::Normal, this);
    detail->setTone(TextLabel::Tone::secondary);
    detail->setWordWrap(true);
    column->addWidget(detail);

    auto* buttons = new QHBoxLayout;
    // The 5 on top adds to the column's spacing of 4, so the buttons sit 9 below the detail line.
    buttons->setContentsMargins(0, 5, 0, 0);
    buttons->setSpacing(8);
    auto* startButton = new ProminentButton(QStringLiteral("Start session"), Theme::accent(),
                                            ProminentButton::Size::small, this);
    auto* notNow = new QPushButton(QStringLiteral("Not now"), this);
    notNow->setFocusPolicy(Qt::NoFocus);
    startButton->setFocusPolicy(Qt::NoFocus);
    // Both callbacks are called without a check, and an empty std::function throws, so the caller
    // has to pass real ones.
    connect(startButton, &QPushButton::clicked, this, [start = std::move(start)] { start(); });
    connect(notNow, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] { dismiss(); });
    buttons->addWidget(startButton);
    buttons->addWidget(notNow);
    buttons->addStretch();
    column->addLayout(buttons);
    row->addLayout(column, 1);
    // Leaves the card exactly contentWidth wide once paintEvent() takes the margin off both sides.
    // The height stays free, so a long app name that wraps can make the panel taller.
    setFixedWidth(contentWidth + 2 * margin);
}

void MeetingPromptView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto scheme = SchemePalette::schemeOf(this);
    // The strip outside this rectangle is not painted, so it stays see-through on a translucent
    // window.
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const auto shape = ContinuousRoundedRect::path(card, 14);
    // An opaque card: the panel is translucent, and a tint alone would leave the text on whatever
    // the desktop shows behind it.
    painter.fillPath(shape, Theme::glass(scheme));
    painter.fillPath(shape, Theme::raised(scheme));
    auto stroke = Theme::primary().resolved(scheme);
    stroke.setAlphaF(0.12);
    painter.setPen(QPen(stroke, 0.75));
    // No brush is set, so only the outline is drawn. The path is given the pen's width, so the two
    // 0.75 values belong together.
    painter.drawPath(ContinuousRoundedRect::innerStrokePath(card, 14, 0.75));
}

} // namespace velmo::app
