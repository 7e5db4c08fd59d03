/*
 * Pairs a text label with minus and plus buttons but keeps no number itself. A click emits
 * stepped(-1) or stepped(1), and the label changes only when setLabel() is called, so whoever
 * handles the signal must keep the value and any limits.
 */
#include "Components/ValueStepper.h"

#include "Components/Metrics.h"
#include "Components/TextLabel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace velmo::app {

namespace {

QToolButton* makeStep(const QString& text, const QString& accessibleName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setFont(Metrics().font(13, QFont::Medium));
    button->setFixedSize(24, 22);
    // Holding the button down repeats clicked, so one press can emit stepped many times.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

ValueStepper::ValueStepper(const QString& accessibleName, qreal labelPoints, QWidget* parent)
    : QWidget(parent), label_(new TextLabel(QString(), labelPoints, QFont::Normal, this)),
      decrement_(makeStep(QStringLiteral("−"), QStringLiteral("Decrement"), this)),
      increment_(makeStep(QStringLiteral("+"), QStringLiteral("Increment"), this)) {
    setAccessibleName(accessibleName);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label_);
    // The buttons get a layout of their own so that they touch, while the row keeps 8 pixels
    // before them.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(decrement_);
    buttons->addWidget(increment_);
    row->addLayout(buttons);
    connect(decrement_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
    connect(increment_, &QToolButton::clicked, this, [this] { emit stepped(1); });
}

void ValueStepper::setLabel(const QString& label) {
    label_->setText(label);
}

QString ValueStepper::label() const {
    return label_->text();
}

} // namespace velmo::app
