/*
 * Draws a push button's label through a child layout, so that a spinner can appear before the text
 * with both centred, and reports a size taken from that layout.
 */
#include "Screens/Connect/SpinnerButton.h"

#include "Components/ProgressSpinner.h"
#include "Components/TextLabel.h"

#include <QHBoxLayout>

namespace velmo::app {

namespace {
constexpr int horizontalPadding = 12;
}

SpinnerButton::SpinnerButton(const QString& label, QWidget* parent)
    : QPushButton(parent), spinner_(new ProgressSpinner(ProgressSpinner::smallDiameter * 0.7, this)),
      label_(new TextLabel(label, 13, QFont::Normal, this)) {
    // The button's own text stays empty: the row below draws the label, so the spinner can lead it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(5);
    row->addStretch(1);
    row->addWidget(spinner_);
    row->addWidget(label_);
    row->addStretch(1);
    // Mouse events on the two children go to the button beneath them, so a click on the text still
    // presses it.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->hide();
    setAccessibleName(label);
}

QString SpinnerButton::label() const {
    return label_->text();
}

void SpinnerButton::setLabel(const QString& label) {
    label_->setText(label);
    setAccessibleName(label);
    updateGeometry();
}

bool SpinnerButton::isSpinning() const {
    // Asks for the explicit hidden flag, not visibility, so the answer holds even while the button
    // itself is not on screen.
    return !spinner_->isHidden();
}

void SpinnerButton::setSpinning(bool spinning) {
    spinner_->setVisible(spinning);
    updateGeometry();
}

QSize SpinnerButton::sizeHint() const {
    // The layout's hint includes the padding and skips a hidden spinner. A content width of 54
    // gives 64, one of 90 stays 90.
    const QSize content = layout()->sizeHint();
    return {std::max(content.width(), 64), std::max(QPushButton::sizeHint().height(), content.height())};
}

QSize SpinnerButton::minimumSizeHint() const {
    return sizeHint();
}

} // namespace velmo::app
