/*
 * Shows the running session as a small tinted card that follows the session's state. The
 * constructor lays out the clock, title and buttons, then ties the state's two signals to
 * updateClock and updateTitle, each of which reads its value afresh. The Show button acts directly
 * on the session and the model's route. The End button only sends endRequested, leaving the ending
 * to the receiver.
 */
#include "Screens/Shell/LiveCard.h"

#include "Components/LineLimitedLabel.h"
#include "Components/ProminentButton.h"
#include "Components/StatusDot.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"

#include <Export/SessionExporter.h>
#include <Live/LiveSession.h>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

// The card stores references to the model and the session and uses them in its slots, so both have
// to outlive it.
LiveCard::LiveCard(AppModel& model, core::LiveSession& live, QWidget* parent)
    : QWidget(parent), model_(model), live_(live) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);

    auto* clockRow = new QHBoxLayout;
    clockRow->setSpacing(6);
    clockRow->addWidget(new StatusDot(Color(Theme::danger()), true, this), 0, Qt::AlignVCenter);
    // The system sans face has digits of equal width, so the ticking time does not shift.
    clock_ = new TextLabel(QString(), 11.5, QFont::DemiBold, this);
    clockRow->addWidget(clock_, 1);
    column->addLayout(clockRow);

    title_ = new LineLimitedLabel(QString(), 12, QFont::Normal, 2, this);
    column->addWidget(title_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Only ending is tinted; showing is an ordinary button of the same small size.
    show_ = new QPushButton(QStringLiteral("Show"), this);
    // font() gives a copy, so the changed size takes effect only through setFont. The same copy
    // measures the text below.
    QFont small = show_->font();
    small.setPixelSize(11);
    show_->setFont(small);
    // Created before the Show button is sized, because that button takes its height from this
    // one's hint. Its width is the text plus 10 on each side: a word 28 wide gives 48.
    end_ = new ProminentButton(QStringLiteral("End"), Color(Theme::danger()), ProminentButton::Size::small,
                               this);
    // The style's least width for a text button is far wider than the small End beside it.
    show_->setFixedSize(QFontMetrics(small).horizontalAdvance(show_->text()) + 2 * 10,
                        end_->sizeHint().height());
    buttons->addWidget(show_);
    buttons->addWidget(end_);
    buttons->addStretch();
    column->addLayout(buttons);

    // The overlay is brought back first, then the review opened. The id is read at the click
    // rather than when the card was built, so it is that of the session the state holds at that
    // moment.
    connect(show_, &QPushButton::clicked, this, [this] {
        live_.setHidden(false);
        model_.setRoute(route::Review{live_.state().session().id});
    });
    // Signal joined to signal: the click is passed on and nothing in the card changes.
    connect(end_, &QPushButton::clicked, this, &LiveCard::endRequested);
    connect(&live_.state(), &core::LiveState::elapsedChanged, this, &LiveCard::updateClock);
    connect(&live_.state(), &core::LiveState::sessionChanged, this, &LiveCard::updateTitle);
    // Both labels were created empty, and the signals announce later changes only, so they are
    // filled once here.
    updateClock();
    updateTitle();
}

void LiveCard::updateClock() {
    // Replaces the whole text at each change of the elapsed time; the card runs no timer of its
    // own.
    clock_->setText(QStringLiteral("Live · ") +
                    core::SessionExporter::formatDuration(live_.state().elapsed()));
}

void LiveCard::updateTitle() {
    title_->setText(live_.state().session().displayTitle());
}

// The children are painted after their parent, so the tint lies behind the labels and buttons. The
// 0.09 keeps the danger colour faint.
void LiveCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(background, withOpacity(Theme::danger(), 0.09));
}

} // namespace velmo::app
