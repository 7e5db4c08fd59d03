/*
 * Builds the strip's row of controls and keeps it in step with the session, the settings and the
 * overlay context. Changes flow one way: a button only asks the session or the context for
 * something, and what is shown changes when their signals come back to a refresh method. Each
 * refresh reads the current state again instead of keeping a copy, so it can run at any time after
 * the constructor has made the widgets.
 */
#include "Overlay/TranscriptStrip.h"

#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PieceFrames.h"
#include "Live/LiveSession.h"
#include "Models/Speaker.h"
#include "Overlay/ListeningPulseButton.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/TranscriptLine.h"
#include "Services/HotkeyAction.h"
#include "Settings/AppSettings.h"

#include <QHBoxLayout>

namespace velmo::app {

TranscriptStrip::TranscriptStrip(core::LiveSession& live, OverlayContext& context, QWidget* parent)
    : GlassBackground(int(context.settings().overlayOpacity()), cornerRadius, parent), live_(live),
      context_(context), settings_(context.settings()), metrics_(context.metrics()) {
    PieceFrames::reportsPieceFrame(this);
    hide_ = new ListeningPulseButton(live_.isTranscribing(), buttonHeight, QStringLiteral("Hide transcript"),
                                     this);
    connect(hide_, &QAbstractButton::clicked, this, [this] { context_.showTranscript(false); });
    line_ = new TranscriptLine(this);
    clear_ = new GlassButton(QStringLiteral("Clear"), GlassButtonStyle::Kind::quiet, buttonHeight, this);
    connect(clear_, &QAbstractButton::clicked, this, [this] { live_.clearTranscript(); });
    expand_ = new IconButton(QStringLiteral("chevron.down"), QStringLiteral("Expand transcript"),
                             GlassButtonStyle::Kind::quiet, buttonHeight, this);
    connect(expand_, &QAbstractButton::clicked, this, [this] { context_.minimiseTranscript(false); });

    auto* row = new QHBoxLayout(this);
    row->addWidget(hide_, 0, Qt::AlignVCenter);
    // Only the line stretches, so it takes whatever the fixed strip width leaves beside the three
    // buttons.
    row->addWidget(line_, 1, Qt::AlignVCenter);
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    row->addWidget(expand_, 0, Qt::AlignVCenter);

    const core::LiveState& state = live_.state();
    connect(&state, &core::LiveState::turnsChanged, this, [this] { refreshLine(); });
    // Either source starting or stopping can change whether anything is being transcribed, which
    // decides both the pulse and the text shown while there are no turns.
    const auto followSources = [this] {
        hide_->setActive(live_.isTranscribing());
        refreshLine();
    };
    connect(&state, &core::LiveState::microphoneChanged, this, followSources);
    connect(&state, &core::LiveState::systemAudioChanged, this, followSources);
    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this,
            [this](qint64 opacity) { setOpacity(int(opacity)); });
    connect(&context_, &OverlayContext::metricsChanged, this, [this] { applyMetrics(); });
    connect(&context_, &OverlayContext::shortcutsChanged, this, &TranscriptStrip::refreshShortcuts);
    refreshShortcuts();

    // Comes after the children and the row exist, since it goes through all of them and through
    // layout().
    applyMetrics();
    refreshLine();
}

// An action without keys gets the plain help text, so no empty pair of brackets shows.
void TranscriptStrip::refreshShortcuts() {
    const QString keys = context_.keysOf(HotkeyAction::clearTranscript);
    clear_->setShortcutKeys(keys);
    clear_->setHelp(keys.isEmpty() ? QStringLiteral("Clear the transcript")
                                   : QStringLiteral("Clear the transcript (%1)").arg(keys));
}

// Takes a fresh copy of the metrics first, then sizes the strip and hands the same copy to each
// child, so they all change scale together.
void TranscriptStrip::applyMetrics() {
    metrics_ = context_.metrics();
    GlassBackground::setMetrics(metrics_);
    setFixedWidth(metrics_.pixels(stripWidth));
    layout()->setContentsMargins(metrics_.pixels(6), metrics_.pixels(4), metrics_.pixels(6),
                                 metrics_.pixels(4));
    layout()->setSpacing(metrics_.pixels(6));
    hide_->setMetrics(metrics_);
    line_->setMetrics(metrics_);
    clear_->setMetrics(metrics_);
    expand_->setMetrics(metrics_);
}

// Without turns, the status message goes in the label's place and the text stays empty. Otherwise
// the newest turn shows, its speaker's label and ": " kept apart from its words.
void TranscriptStrip::refreshLine() {
    const QList<core::TranscriptTurn>& turns = live_.state().turns();
    if (turns.isEmpty()) {
        line_->setText(live_.isTranscribing() ? QStringLiteral("Listening\u2026")
                                              : QStringLiteral("Transcription is turned off."),
                       QString());
        return;
    }
    const core::TranscriptTurn& last = turns.last();
    // A volatile turn is drawn at 0.7 opacity, any other at 1.0.
    line_->setText(core::label(last.speaker) + QStringLiteral(": "), last.text,
                   last.isVolatile ? volatileOpacity : 1.0);
}

} // namespace velmo::app
