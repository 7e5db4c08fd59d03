#include "Overlay/AutoAnswerButton.h"

#include "Components/PlainToolTip.h"
#include "Components/ProgressSpinner.h"
#include "Components/StatusDot.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <cmath>

namespace velmo::app {

namespace {

using core::AutoAnswerStatus;

} // namespace

AutoAnswerButton::AutoAnswerButton(AutoAnswerStatus status, QWidget* parent)
    : GlassButton(GlassButtonStyle::Kind::quiet, 26, parent), status_(status) {
    rebuild();
}

void AutoAnswerButton::setStatus(AutoAnswerStatus status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    rebuild();
}

void AutoAnswerButton::setMetrics(const Metrics& metrics) {
    if (metrics == this->metrics()) {
        return;
    }
    GlassButton::setMetrics(metrics);
    rebuild();
}

void AutoAnswerButton::rebuild() {
    const Metrics& metrics = this->metrics();
    // The old row goes later, when it is safe to; it is not drawn any more from now on.
    if (content()) {
        content()->hide();
    }
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics.pixels(indicatorSpacing));

    // A fresh indicator for every status: a dot breathes only when it is shown pulsing.
    switch (status_) {
    case AutoAnswerStatus::checking:
    case AutoAnswerStatus::generating: {
        auto* spinner = new ProgressSpinner(spinnerFrame, row);
        spinner->setMetrics(metrics);
        indicator_ = spinner;
        break;
    }
    case AutoAnswerStatus::off:
    case AutoAnswerStatus::waiting:
    case AutoAnswerStatus::questionDetected:
    case AutoAnswerStatus::noQuestion: {
        Color color = Theme::live();
        if (status_ == AutoAnswerStatus::off) {
            color = Theme::secondary().withOpacity(0.4);
        } else if (status_ == AutoAnswerStatus::noQuestion) {
            color = Theme::secondary();
        }
        auto* dot = new StatusDot(color, status_ == AutoAnswerStatus::waiting, row);
        dot->setMetrics(metrics);
        indicator_ = dot;
        break;
    }
    }
    label_ = new TextLabel(core::label(status_), textPoints, QFont::Medium, row);
    label_->setMetrics(metrics);
    // The widest text decides the width for all of them.
    const QFontMetricsF font(metrics.font(textPoints, QFont::Medium));
    const qreal widest = std::max(font.horizontalAdvance(core::label(AutoAnswerStatus::questionDetected)),
                                  font.horizontalAdvance(label_->text()));
    label_->setFixedWidth(int(std::ceil(widest)));

    // The dot sits in the spinner's frame, so the two take the same room.
    indicator_->setFixedSize(metrics.pixels(spinnerFrame), metrics.pixels(spinnerFrame));
    layout->addWidget(indicator_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    setContent(row);

    setToolTip(plainToolTip(status_ == AutoAnswerStatus::off ? QStringLiteral("Turn on automatic answers")
                                                             : QStringLiteral("Turn off automatic answers")));
    setAccessibleName(core::label(status_));
}

} // namespace velmo::app
