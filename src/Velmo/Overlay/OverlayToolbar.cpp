/*
 * Builds the bar as three groups in a row, wires each control to the session or the overlay
 * context, and keeps what is shown in step with their signals. Clicks go out to live_ or context_,
 * and changes come back through the refresh methods, which read the current state again instead of
 * tracking it. Sizes take a separate path: applyMetrics hands the context's metrics to the bar,
 * its layouts and its controls. The constructor connects the signals first and then runs each
 * refresh once, because signals report only later changes.
 */
#include "Overlay/OverlayToolbar.h"

#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PieceFrames.h"
#include "Components/PlainToolTip.h"
#include "Components/ProgressSpinner.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/ListeningPulseButton.h"
#include "Overlay/MicrophoneMenu.h"
#include "Overlay/MoreMenu.h"
#include "Overlay/MoveHandle.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/SessionClock.h"
#include "Overlay/SourceButton.h"
#include "Services/HotkeyAction.h"
#include "Settings/AppSettings.h"

#include <QHBoxLayout>
#include <QSpacerItem>

namespace velmo::app {

namespace {

// The spinner that stands in for the screenshot symbol: the small one at 70 %.
constexpr qreal spinnerDiameter = ProgressSpinner::smallDiameter * 0.7;

// An action without keys keeps its plain help text; "Hide" with the keys "Ctrl+H" becomes "Hide
// (Ctrl+H)".
QString withKeys(const QString& help, const QString& keys) {
    return keys.isEmpty() ? help : help + QStringLiteral(" (") + keys + u')';
}

} // namespace

OverlayToolbar::OverlayToolbar(core::LiveSession& live, OverlayContext& context, InputDeviceList& devices,
                               QWidget* parent)
    : GlassBackground(int(context.settings().overlayOpacity()), cornerRadius, parent), live_(live),
      context_(context), settings_(context.settings()), metrics_(context.metrics()) {
    PieceFrames::reportsPieceFrame(this);

    // metrics_ is already set by the initializer list, which group() needs to turn its spacing
    // into pixels.
    leading_ = group(groupSpacing);
    showTranscript_ = new ListeningPulseButton(live_.isTranscribing(), buttonHeight,
                                               QStringLiteral("Show transcript"), leading_);
    connect(showTranscript_, &QAbstractButton::clicked, this, [this] { context_.showTranscript(true); });
    systemAudio_ = new SourceButton(QStringLiteral("system audio"), leading_);
    connect(systemAudio_, &QAbstractButton::clicked, this, [this] { live_.toggleSystemAudio(); });
    microphone_ = new SourceButton(QStringLiteral("your microphone"), leading_);
    connect(microphone_, &QAbstractButton::clicked, this, [this] { live_.toggleMicrophone(); });
    microphoneMenu_ = new MicrophoneMenu(live_, settings_, devices, leading_);
    for (QWidget* item :
         std::initializer_list<QWidget*>{showTranscript_, systemAudio_, microphone_, microphoneMenu_}) {
        leading_->layout()->addWidget(item);
    }

    centre_ = group(groupSpacing);
    answer_ =
        new GlassButton(QStringLiteral("Answer"), GlassButtonStyle::Kind::accent, buttonHeight, centre_);
    answer_->setSymbol(QStringLiteral("sparkles"));
    answer_->setTextWeight(QFont::DemiBold);
    connect(answer_, &QAbstractButton::clicked, this, [this] { live_.requestAnswer(); });
    screenshot_ = buildScreenshotButton(centre_);
    connect(screenshot_, &QAbstractButton::clicked, this, [this] { live_.requestScreenAnswer(); });
    // The Linux combinations are too long for three chips in the bar's 830 points: Screenshot and
    // Chat name their keys in their help texts only.
    chat_ = new GlassButton(QStringLiteral("Chat"), GlassButtonStyle::Kind::dashed, buttonHeight, centre_);
    chat_->setSymbol(QStringLiteral("text.bubble"));
    // The toggle comes first, so the state read after it is the new one: the overlay takes the
    // focus when this click opened the chat, not when it closed it.
    connect(chat_, &QAbstractButton::clicked, this, [this] {
        live_.toggleChat();
        if (live_.state().isChatOpen()) {
            context_.focusForTyping();
        }
    });
    for (QWidget* item : std::initializer_list<QWidget*>{answer_, screenshot_, chat_}) {
        centre_->layout()->addWidget(item);
    }

    trailing_ = group(trailingSpacing);
    handle_ = new MoveHandle(trailing_);
    connect(handle_, &MoveHandle::tapped, this, [this] { live_.setPickingPosition(true); });
    // The drag is passed on signal to signal; the toolbar does not move anything itself.
    connect(handle_, &MoveHandle::dragged, this, &OverlayToolbar::moveDragged);
    connect(handle_, &MoveHandle::dragEnded, this, &OverlayToolbar::moveDragEnded);
    hide_ = new IconButton(QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("Hide"),
                           GlassButtonStyle::Kind::quiet, buttonHeight, trailing_);
    connect(hide_, &QAbstractButton::clicked, this, [this] { live_.toggleHidden(); });
    clock_ = new SessionClock(trailing_);
    more_ = new MoreMenu(live_, context_, trailing_);
    end_ = new GlassButton(QStringLiteral("End"), GlassButtonStyle::Kind::danger, buttonHeight, trailing_);
    end_->setHelp(QStringLiteral("End this session"));
    connect(end_, &QAbstractButton::clicked, this, [this] { context_.endSession(); });
    for (QWidget* item : std::initializer_list<QWidget*>{handle_, hide_, clock_, more_, end_}) {
        trailing_->layout()->addWidget(item);
    }

    // Both spacers expand alike and share the spare width, so the centre group floats between the
    // outer ones. It is centred between its neighbours, not on the bar, when the outer groups
    // differ in width.
    auto* bar = new QHBoxLayout(this);
    bar->addWidget(leading_);
    bar->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(centre_);
    bar->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(trailing_);

    const core::LiveState& state = live_.state();
    // Switching a source on or off can also change whether the session is transcribing, so the
    // pulse of the transcript button is refreshed with the source buttons.
    for (const auto changed : {&core::LiveState::microphoneChanged, &core::LiveState::systemAudioChanged}) {
        connect(&state, changed, this, [this] {
            refreshSources();
            showTranscript_->setActive(live_.isTranscribing());
        });
    }
    // A level change redraws the source buttons alone and leaves the pulse as it is.
    for (const auto changed :
         {&core::LiveState::microphoneLevelChanged, &core::LiveState::systemAudioLevelChanged}) {
        connect(&state, changed, this, [this] { refreshSources(); });
    }
    connect(&state, &core::LiveState::isCapturingScreenChanged, this, [this] { refreshCapture(); });
    connect(&state, &core::LiveState::isChatOpenChanged, this, [this] { refreshChat(); });
    connect(&state, &core::LiveState::elapsedChanged, this,
            [this](double elapsed) { clock_->setElapsed(elapsed); });
    connect(&settings_, &core::AppSettings::isTranscriptVisibleChanged, this,
            [this] { refreshTranscript(); });
    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this,
            [this](qint64 opacity) { setOpacity(int(opacity)); });
    connect(&context_, &OverlayContext::metricsChanged, this, [this] { applyMetrics(); });
    connect(&context_, &OverlayContext::shortcutsChanged, this, &OverlayToolbar::refreshShortcuts);
    refreshShortcuts();

    // The connections above fire on changes only, so the state that already holds is filled in
    // here.
    refreshSources();
    refreshCapture();
    refreshChat();
    refreshTranscript();
    clock_->setElapsed(state.elapsed());
    // This reaches into every group and into the content of the screenshot button, so it must come
    // after all of them are built.
    applyMetrics();
}

// Makes an empty row without margins, a child of the bar. The spacing set here holds for the
// metrics of the moment; applyMetrics sets it again for each group when they change.
QWidget* OverlayToolbar::group(qreal spacing) {
    auto* widget = new QWidget(this);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics_.pixels(spacing));
    return widget;
}

// Builds the button around a label of its own, because the symbol has to give way to a spinner. It
// also fills screenshotSymbol_ and spinner_, which refreshCapture and applyMetrics use, so it must
// run before either of them.
GlassButton* OverlayToolbar::buildScreenshotButton(QWidget* parent) {
    auto* button = new GlassButton(GlassButtonStyle::Kind::filled, buttonHeight, parent);
    // The label starts without a parent and is handed over through setContent below; applyMetrics
    // gets it back through content().
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    screenshotSymbol_ = new SymbolView(QStringLiteral("camera.viewfinder"), GlassButtonStyle::fontPoints,
                                       Theme::primary(), label);
    spinner_ = new ProgressSpinner(spinnerDiameter, label);
    auto* text =
        new TextLabel(QStringLiteral("Screenshot"), GlassButtonStyle::fontPoints, QFont::Medium, label);
    // The symbol and the spinner both sit in the row, and refreshCapture shows one of them at a
    // time; a hidden widget takes no room in the layout.
    for (QWidget* item : std::initializer_list<QWidget*>{screenshotSymbol_, spinner_, text}) {
        row->addWidget(item, 0, Qt::AlignVCenter);
    }
    button->setContent(label);
    return button;
}

// Reads the keys of each action anew, so it can run again whenever the shortcuts change. Only the
// answer button also gets its keys as a chip.
void OverlayToolbar::refreshShortcuts() {
    const QString answerKeys = context_.keysOf(HotkeyAction::answer);
    answer_->setShortcutKeys(answerKeys);
    answer_->setHelp(withKeys(QStringLiteral("Answer the latest question"), answerKeys));
    screenshot_->setHelp(withKeys(QStringLiteral("Capture the screen and answer what is on it"),
                                  context_.keysOf(HotkeyAction::screenAnswer)));
    chat_->setHelp(withKeys(QStringLiteral("Type a question"), context_.keysOf(HotkeyAction::toggleChat)));
    hide_->setHelp(withKeys(QStringLiteral("Hide"), context_.keysOf(HotkeyAction::toggleHidden)));
    // The keys for moving up stand for all four directions: section() drops the part after the
    // last plus sign, so "Ctrl+Alt+Up" becomes "Ctrl+Alt" and the tip ends in "(Ctrl+Alt + arrow
    // keys)".
    const QString moveKeys = context_.keysOf(HotkeyAction::moveUp);
    const QString drag = QStringLiteral("Drag to move, click to choose a position");
    handle_->setToolTip(plainToolTip(
        moveKeys.isEmpty() ? drag
                           : drag + QStringLiteral(" (%1 + arrow keys)").arg(moveKeys.section(u'+', 0, -2))));
}

// Scales the whole bar from the context's metrics. The copy in metrics_ is renewed first, because
// every pixel size below is worked out from it. A control added to the bar needs its own
// setMetrics call here, or it keeps its old size when the zoom changes.
void OverlayToolbar::applyMetrics() {
    metrics_ = context_.metrics();
    GlassBackground::setMetrics(metrics_);
    // The width is fixed, so a button that appears or goes shifts room to or from the spacers and
    // leaves the bar as wide as before.
    setFixedWidth(metrics_.pixels(barWidth));
    const int padding = metrics_.pixels(6);
    layout()->setContentsMargins(padding, padding, padding, padding);
    layout()->setSpacing(metrics_.pixels(10));
    leading_->layout()->setSpacing(metrics_.pixels(groupSpacing));
    centre_->layout()->setSpacing(metrics_.pixels(groupSpacing));
    trailing_->layout()->setSpacing(metrics_.pixels(trailingSpacing));
    showTranscript_->setMetrics(metrics_);
    systemAudio_->setMetrics(metrics_);
    microphone_->setMetrics(metrics_);
    microphoneMenu_->setMetrics(metrics_);
    // The braced list needs one element type, so the buttons of derived classes are cast up to
    // GlassButton.
    for (GlassButton* button : {answer_, screenshot_, chat_, static_cast<GlassButton*>(hide_), end_,
                                static_cast<GlassButton*>(more_)}) {
        button->setMetrics(metrics_);
    }
    // The content of the screenshot button was put together in this class, so its spacing and its
    // parts are scaled here as well.
    QWidget* label = screenshot_->content();
    label->layout()->setSpacing(metrics_.pixels(GlassButton::labelSpacing));
    screenshotSymbol_->setMetrics(metrics_);
    spinner_->setMetrics(metrics_);
    // The text label has no member of its own and is found through its parent.
    for (TextLabel* text : label->findChildren<TextLabel*>()) {
        text->setMetrics(metrics_);
    }
    handle_->setMetrics(metrics_);
    clock_->setMetrics(metrics_);
    // The size hint may have changed, and this tells an enclosing layout to ask for it again.
    updateGeometry();
}

// Passes symbol, state and level together, so one method serves both the state and the level
// signals. The system audio symbol stays the same, while the microphone's is struck through unless
// it is active.
void OverlayToolbar::refreshSources() {
    const core::LiveState& state = live_.state();
    systemAudio_->setSource(QStringLiteral("laptopcomputer"), state.systemAudio(), state.systemAudioLevel());
    microphone_->setSource(state.microphone().isActive() ? QStringLiteral("mic.fill")
                                                         : QStringLiteral("mic.slash"),
                           state.microphone(), state.microphoneLevel());
}

// The button is disabled during a capture, so a click cannot ask for a second one before the first
// ends.
void OverlayToolbar::refreshCapture() {
    const bool capturing = live_.state().isCapturingScreen();
    screenshot_->setEnabled(!capturing);
    screenshotSymbol_->setVisible(!capturing);
    spinner_->setVisible(capturing);
    // The spinner and the symbol may differ in width, so the row has to measure the button again
    // after the swap.
    screenshot_->updateGeometry();
}

void OverlayToolbar::refreshChat() {
    chat_->setKind(live_.state().isChatOpen() ? GlassButtonStyle::Kind::filled
                                              : GlassButtonStyle::Kind::dashed);
}

// The button is there only to bring the transcript back, so it shows exactly while the transcript
// is hidden. Hidden, it leaves the layout and the leading group closes up.
void OverlayToolbar::refreshTranscript() {
    showTranscript_->setVisible(!settings_.isTranscriptVisible());
}

} // namespace velmo::app
