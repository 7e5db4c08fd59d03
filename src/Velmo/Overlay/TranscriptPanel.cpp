/*
 * Shows the latest transcript turns as bubbles in a scrolling list, under a header with the
 * language and the buttons. The buttons only call the session or the context, and the panel
 * changes when their signals come back. syncTurns matches the bubbles to the turns, refreshEmpty
 * picks the list or a message in its place, and fitList sets the list's height to its content.
 * Whatever changes the content or the scale has to end in fitList, or the list keeps its old
 * height.
 */
#include "Overlay/TranscriptPanel.h"

#include "Components/Divider.h"
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/LineLimitedLabel.h"
#include "Components/PieceFrames.h"
#include "Components/SchemeScrollBar.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/ListeningPulseButton.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/TranscriptBubble.h"
#include "Services/HotkeyAction.h"
#include "Settings/AppSettings.h"
#include "Text/LanguageName.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace velmo::app {

TranscriptPanel::TranscriptPanel(core::LiveSession& live, OverlayContext& context, QWidget* parent)
    : GlassBackground(int(context.settings().overlayOpacity()), cornerRadius, parent), live_(live),
      context_(context), settings_(context.settings()), metrics_(context.metrics()) {
    PieceFrames::reportsPieceFrame(this);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    hide_ = new ListeningPulseButton(live_.isTranscribing(), buttonHeight, QStringLiteral("Hide transcript"),
                                     header_);
    connect(hide_, &QAbstractButton::clicked, this, [this] { context_.showTranscript(false); });
    globe_ = new SymbolView(QStringLiteral("globe"), 11.5, Theme::secondary(), header_);
    // The name gives way, cut with an ellipsis, when the header is short of room.
    language_ = new LineLimitedLabel(QString(), 11.5, QFont::Normal, 1, header_);
    language_->setColor(Theme::secondary());
    clear_ = new GlassButton(QStringLiteral("Clear"), GlassButtonStyle::Kind::quiet, buttonHeight, header_);
    connect(clear_, &QAbstractButton::clicked, this, [this] { live_.clearTranscript(); });
    minimize_ = new IconButton(QStringLiteral("chevron.up"), QStringLiteral("Minimize"),
                               GlassButtonStyle::Kind::quiet, buttonHeight, header_);
    connect(minimize_, &QAbstractButton::clicked, this, [this] { context_.minimiseTranscript(true); });
    headerRow->addWidget(hide_, 0, Qt::AlignVCenter);
    headerRow->addWidget(globe_, 0, Qt::AlignVCenter);
    headerRow->addWidget(language_, 0, Qt::AlignVCenter);
    headerSpace_ = new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    headerRow->addSpacerItem(headerSpace_);
    headerRow->addWidget(clear_, 0, Qt::AlignVCenter);
    headerRow->addWidget(minimize_, 0, Qt::AlignVCenter);

    divider_ = new Divider(0.4, this);

    list_ = new QScrollArea(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBar_ = new SchemeScrollBar(metrics_);
    list_->setVerticalScrollBar(scrollBar_);
    list_->viewport()->setAutoFillBackground(false);
    listContent_ = new QWidget;
    listColumn_ = new QVBoxLayout(listContent_);
    note_ = new TextLabel(QStringLiteral("Showing the last %1 transcript items.").arg(shownTurns), 10.5,
                          QFont::Normal, listContent_);
    note_->setTone(TextLabel::Tone::tertiary);
    note_->setAlignment(Qt::AlignCenter);
    // The note stays at index 0 even while hidden and the stretch stays last; syncTurns counts on
    // this when it places bubbles from index 1.
    listColumn_->addWidget(note_);
    listColumn_->addStretch(1);
    // The scroll area takes ownership of the content and turns its background fill on, so the call
    // that turns it off must come after this one.
    list_->setWidget(listContent_);
    // The scroll area paints its widget's background; the glass shows through instead.
    listContent_->setAutoFillBackground(false);

    empty_ = new TextLabel(QString(), 12.5, QFont::Normal, this);
    empty_->setTone(TextLabel::Tone::secondary);
    empty_->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(divider_);
    column->addWidget(list_);
    column->addWidget(empty_);

    QScrollBar* bar = list_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // When the content grows, the scroll value stays put, so the flag still tells where the
        // reader was before. At the bottom, the view follows the new maximum; scrolled up, it
        // stays where it is.
        if (pinnedToBottom_) {
            bar->setValue(maximum);
        }
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { pinnedToBottom_ = value >= bar->maximum() - metrics_.pixels(2); });

    const core::LiveState& state = live_.state();
    connect(&state, &core::LiveState::turnsChanged, this, [this] { syncTurns(); });
    connect(&state, &core::LiveState::sessionChanged, this, [this] { refreshLanguage(); });
    // Either audio source can change whether the session is transcribing, which decides both the
    // pulse button and the wording of the empty message.
    const auto followSources = [this] {
        hide_->setActive(live_.isTranscribing());
        refreshEmpty();
    };
    connect(&state, &core::LiveState::microphoneChanged, this, followSources);
    connect(&state, &core::LiveState::systemAudioChanged, this, followSources);
    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this,
            [this](qint64 opacity) { setOpacity(int(opacity)); });
    connect(&context_, &OverlayContext::metricsChanged, this, [this] { applyMetrics(); });
    connect(&context_, &OverlayContext::shortcutsChanged, this, &TranscriptPanel::refreshShortcuts);
    refreshShortcuts();

    refreshLanguage();
    syncTurns();
    // Comes last, so the first bubbles exist when the scale is handed out and the list is fitted
    // to them.
    applyMetrics();
}

void TranscriptPanel::refreshShortcuts() {
    const QString keys = context_.keysOf(HotkeyAction::clearTranscript);
    clear_->setShortcutKeys(keys);
    clear_->setHelp(keys.isEmpty() ? QStringLiteral("Clear the transcript")
                                   : QStringLiteral("Clear the transcript (%1)").arg(keys));
}

void TranscriptPanel::applyMetrics() {
    // Updated first, since everything below, the bubbles made later and the scroll slack all read
    // this copy.
    metrics_ = context_.metrics();
    GlassBackground::setMetrics(metrics_);
    setFixedWidth(metrics_.pixels(panelWidth));
    header_->layout()->setContentsMargins(metrics_.pixels(6), metrics_.pixels(5), metrics_.pixels(6),
                                          metrics_.pixels(5));
    header_->layout()->setSpacing(metrics_.pixels(4));
    headerSpace_->changeSize(metrics_.pixels(6), 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hide_->setMetrics(metrics_);
    globe_->setMetrics(metrics_);
    language_->setMetrics(metrics_);
    clear_->setMetrics(metrics_);
    minimize_->setMetrics(metrics_);
    scrollBar_->setMetrics(metrics_);
    const int padding = metrics_.pixels(10);
    listColumn_->setContentsMargins(padding, padding, padding, padding);
    listColumn_->setSpacing(metrics_.pixels(9));
    note_->setMetrics(metrics_);
    empty_->setMetrics(metrics_);
    empty_->setMinimumHeight(metrics_.pixels(90));
    for (TranscriptBubble* bubble : bubbles_) {
        bubble->setMetrics(metrics_);
    }
    // The bubbles have new heights by now; fitting any earlier would measure the old ones.
    fitList();
}

// Brings the bubbles in line with the last shownTurns turns, reusing the widget of each turn that
// is still shown. Turn ids must be unique within that window, as the map holds one bubble per id.
void TranscriptPanel::syncTurns() {
    const QList<core::TranscriptTurn>& turns = live_.state().turns();
    // Zero while the transcript is short; with three turns more than shownTurns, the first three
    // are skipped.
    const qsizetype start = std::max<qsizetype>(0, turns.size() - shownTurns);
    QList<TranscriptBubble*> shown;
    shown.reserve(turns.size() - start);
    QHash<QString, TranscriptBubble*> shownByID;
    shownByID.reserve(turns.size() - start);
    for (qsizetype i = start; i < turns.size(); ++i) {
        const core::TranscriptTurn& turn = turns[i];
        // Taking the bubble out of the map leaves behind just those that no shown turn claimed.
        TranscriptBubble* bubble = bubblesByID_.take(turn.id);
        if (bubble) {
            bubble->setTurn(turn);
        } else {
            bubble = new TranscriptBubble(turn, listContent_);
            // A new bubble starts with default metrics, and applyMetrics reaches only the bubbles
            // that exist when it runs.
            bubble->setMetrics(metrics_);
        }
        shown << bubble;
        shownByID.insert(turn.id, bubble);
    }
    // What is left went out of the window or out of the transcript.
    qDeleteAll(bubblesByID_);
    bubblesByID_ = std::move(shownByID);
    bubbles_ = std::move(shown);
    // The note comes first; the bubbles follow in the turns' order.
    for (int i = 0; i < bubbles_.size(); ++i) {
        TranscriptBubble* bubble = bubbles_[i];
        QLayoutItem* item = listColumn_->itemAt(i + 1);
        // Only bubbles out of place are moved. If A leaves B and C behind and D arrives, B and C
        // already sit at 1 and 2; index 3 holds the stretch, which has no widget, so D is inserted
        // before it.
        if (!item || item->widget() != bubble) {
            listColumn_->removeWidget(bubble);
            listColumn_->insertWidget(i + 1, bubble);
            // A child added to a parent that is already visible stays hidden until it is shown.
            bubble->show();
        }
    }
    note_->setVisible(turns.size() > shownTurns);
    refreshEmpty();
}

void TranscriptPanel::refreshEmpty() {
    const bool isEmpty = live_.state().turns().isEmpty();
    // The wording is set even while the message is hidden, so it is right once the transcript is
    // cleared.
    empty_->setText(live_.isTranscribing() ? QStringLiteral("Listening\u2026")
                                           : QStringLiteral("Transcription is turned off."));
    empty_->setVisible(isEmpty);
    list_->setVisible(!isEmpty);
    // Runs after the visibility is set, because fitList chooses its width by whether the list is
    // visible.
    fitList();
}

void TranscriptPanel::refreshLanguage() {
    const QString& identifier = live_.state().session().languageIdentifier;
    // An identifier without a known English name is shown as it is.
    language_->setText(core::text::englishLanguageName(identifier).value_or(identifier));
}

// Gives the list the height of its content up to maxListHeight; beyond that the height stays and
// the list scrolls.
void TranscriptPanel::fitList() {
    // The viewport's own width once laid out, so the bubbles measure themselves once per width.
    const int width = list_->viewport()->width() > 0 && list_->isVisible() ? list_->viewport()->width()
                                                                           : metrics_.pixels(panelWidth);
    const int measured = listContent_->heightForWidth(width);
    // A negative result means the content's height doesn't depend on its width, so its size hint
    // is used.
    const int content = measured >= 0 ? measured : listContent_->sizeHint().height();
    list_->setFixedHeight(std::min(content, metrics_.pixels(maxListHeight)));
}

} // namespace velmo::app
