/*
 * Shows a duration pushed in from outside; it has no timer, so the time stands still between calls
 * to setElapsed.
 */
#include "Overlay/SessionClock.h"

#include "Components/PlainToolTip.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Export/SessionExporter.h"

#include <QHBoxLayout>

namespace velmo::app {

SessionClock::SessionClock(QWidget* parent)
    : QWidget(parent), symbol_(new SymbolView(QStringLiteral("clock"), 11, Theme::secondary(), this)),
      time_(new TextLabel(QString(), 12, QFont::Medium, this)) {
    time_->setTone(TextLabel::Tone::secondary);
    auto* row = new QHBoxLayout(this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(time_, 0, Qt::AlignVCenter);
    setToolTip(plainToolTip(QStringLiteral("Session time")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Needs the row layout to be in place, because setMetrics writes its margins and spacing
    // through layout().
    setMetrics(Metrics());
    // Gives the label its first text and the widget its first accessible name.
    setElapsed(0);
}

void SessionClock::setElapsed(double seconds) {
    const QString text = core::SessionExporter::formatDuration(seconds);
    // Calls that format to the same text, such as several within one second, end here without
    // touching the label or the accessible name.
    if (text == time_->text()) {
        return;
    }
    time_->setText(text);
    setAccessibleName(QStringLiteral("Session time ") + text);
}

QString SessionClock::text() const {
    return time_->text();
}

void SessionClock::setMetrics(const Metrics& metrics) {
    symbol_->setMetrics(metrics);
    time_->setMetrics(metrics);
    layout()->setContentsMargins(metrics.pixels(6), 0, metrics.pixels(6), 0);
    layout()->setSpacing(metrics.pixels(4));
}

} // namespace velmo::app
