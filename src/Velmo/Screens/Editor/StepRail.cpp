/*
 * Lays out the heading and the step rows and shows the step it is given. A click on a row only
 * emits stepChosen with that row's index; the owner answers by calling setStep, which updates both
 * rows and the connector together.
 */
#include "Screens/Editor/StepRail.h"

#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Screens/Editor/StepConnector.h"
#include "Screens/Editor/StepRow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmo::app {

StepRail::StepRail(QWidget* parent)
    : QWidget(parent), title_(new TextLabel(QString(), 18, QFont::DemiBold, this)),
      details_(new StepRow(0, QStringLiteral("Details"), this)), connector_(new StepConnector(this)),
      preferences_(new StepRow(1, QStringLiteral("Preferences"), this)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    title_->setWordWrap(true);
    heading->addWidget(title_);
    auto* subtitle =
        new TextLabel(QStringLiteral("Enter the details and choose how answers should be written."), 12,
                      QFont::Normal, this);
    subtitle->setTone(TextLabel::Tone::secondary);
    subtitle->setWordWrap(true);
    heading->addWidget(subtitle);
    column->addLayout(heading);

    auto* steps = new QVBoxLayout;
    // No spacing, so that the connector meets the circles above and below it.
    steps->setSpacing(0);
    steps->addWidget(details_);
    // Under the centres of the circles.
    auto* line = new QHBoxLayout;
    // A circle 24 wide has its centre at 12 and the connector is 2 wide, so a margin of 24 / 2 - 1
    // = 11 makes it cover 11 to 13.
    line->setContentsMargins(StepRow::circleSide / 2 - 1, 0, 0, 0);
    line->addWidget(connector_);
    line->addStretch(1);
    steps->addLayout(line);
    steps->addWidget(preferences_);
    column->addLayout(steps);
    column->addStretch(1);

    for (StepRow* row : {details_, preferences_})
        connect(row, &QAbstractButton::clicked, this, [this, row] { emit stepChosen(row->index()); });
    // Gives the empty title its text and the rows a defined state until the owner sets its own.
    setDraftIsNew(true);
    setStep(0);
}

void StepRail::setDraftIsNew(bool isNew) {
    title_->setText(isNew ? QStringLiteral("Create session") : QStringLiteral("Edit session"));
}

// Both rows get the same number and compare it with their own index: step 1 makes row 0 reached,
// row 1 reached and current, and the connector accented.
void StepRail::setStep(int step) {
    details_->setCurrentStep(step);
    preferences_->setCurrentStep(step);
    connector_->setReached(step >= 1);
}

void StepRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground().resolved(SchemePalette::schemeOf(this)));
}

} // namespace velmo::app
