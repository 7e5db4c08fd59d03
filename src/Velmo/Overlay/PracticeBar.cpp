/*
 * Builds the row for one practice state, left to right: symbol, title, step, then the buttons or
 * closing words. PracticeBarContent supplies what belongs to the state, and perform() turns a
 * clicked button's operation into a call on the session. The state and the step text are read
 * once, in the constructor, and nothing here refreshes them, so another state needs another bar.
 */
#include "Overlay/PracticeBar.h"

#include "Components/GlassButton.h"
#include "Components/PieceFrames.h"
#include "Components/PlainToolTip.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/PracticeBarContent.h"

#include <QHBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

Color tintColor(PracticeBarContent::Tint tint) {
    switch (tint) {
    case PracticeBarContent::Tint::accent:
        return Theme::accent();
    case PracticeBarContent::Tint::live:
        return Theme::live();
    case PracticeBarContent::Tint::secondary:
        // Shares the return below, which also gives a value outside the enum a colour.
        break;
    }
    return Theme::secondary();
}

void perform(core::LiveSession& live, PracticeBarContent::Operation operation) {
    using Operation = PracticeBarContent::Operation;
    switch (operation) {
    case Operation::repeatQuestion:
        live.repeatPracticeQuestion();
        break;
    case Operation::finishAnswer:
        live.finishPracticeAnswer();
        break;
    case Operation::continueWithoutSharing:
        live.continueWithoutSharingScreen();
        break;
    case Operation::shareScreen:
        live.sharePracticeScreen();
        break;
    case Operation::hint:
        live.requestPracticeHint();
        break;
    case Operation::finishCoding:
        live.finishCoding();
        break;
    }
}

// A line that the row never cuts: it keeps its full width.
TextLabel* wholeLine(const QString& text, QFont::Weight weight, const Metrics& metrics, QWidget* parent) {
    auto* label = new TextLabel(text, PracticeBar::fontPoints, weight, parent);
    label->setMetrics(metrics);
    label->setWordWrap(false);
    // A fixed horizontal policy makes the layout use the size hint as the width, so the row
    // neither squeezes nor stretches the text.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

} // namespace

// The opacity has a floor of 60: a setting of 35 becomes 60, while 80 stays 80.
PracticeBar::PracticeBar(core::LiveSession& live, core::PracticeState state, int opacity,
                         const Metrics& metrics, QWidget* parent)
    : GlassBackground(std::max(opacity, 60), 11, parent) {
    setMetrics(metrics);
    PieceFrames::reportsPieceFrame(this);
    setMaximumWidth(metrics.pixels(maxWidth));

    auto* row = new QHBoxLayout(this);
    row->setSpacing(metrics.pixels(8));
    row->setContentsMargins(metrics.pixels(10), metrics.pixels(6), metrics.pixels(10), metrics.pixels(6));

    symbol_ = new SymbolView(PracticeBarContent::symbol(state), fontPoints,
                             tintColor(PracticeBarContent::tint(state)), this);
    symbol_->setMetrics(metrics);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    title_ = wholeLine(core::title(state), QFont::Medium, metrics, this);
    row->addWidget(title_, 0, Qt::AlignVCenter);

    // Without a step label the pointer stays null, so callers of stepLabel() must check it.
    if (PracticeBarContent::showsStepLabel(state)) {
        step_ = wholeLine(live.practiceStepLabel(), QFont::Normal, metrics, this);
        step_->setTone(TextLabel::Tone::secondary);
        row->addWidget(step_, 0, Qt::AlignVCenter);
    }

    // The fixed gap remains when the row is tight; the stretch takes the spare width and pushes
    // what follows to the right.
    row->addSpacing(metrics.pixels(6));
    row->addStretch(1);

    for (const PracticeBarContent::Button& spec : PracticeBarContent::buttons(state)) {
        auto* button = new GlassButton(spec.title, spec.kind, buttonHeight, this);
        button->setMetrics(metrics);
        if (!spec.help.isEmpty()) {
            button->setHelp(spec.help);
        }
        // Copied, because the spec belongs to a list that is gone after the loop, long before a
        // click.
        const auto operation = spec.operation;
        // The session is held by reference and must outlive the bar. The bar as context ends the
        // connection when it is destroyed.
        connect(button, &GlassButton::clicked, this, [&live, operation] { perform(live, operation); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.append(button);
    }
    // Present only in the finished state, which has no buttons; otherwise closing() stays null.
    if (const auto text = PracticeBarContent::closingText(state)) {
        closing_ = wholeLine(*text, QFont::Normal, metrics, this);
        closing_->setTone(TextLabel::Tone::secondary);
        row->addWidget(closing_, 0, Qt::AlignVCenter);
    }
}

} // namespace velmo::app
