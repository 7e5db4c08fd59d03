/*
 * Shows a live session's current answer in a glass card with a header of buttons, a scrolling body
 * and a resize grip at the top and bottom edges. Most buttons only call the live session; its
 * state then signals back, and the panel redraws from that state. Folding is the panel's own.
 * refresh() settles visibility and size and leads on to the header and the message card, while
 * streamed text is appended to the card without a rebuild. A change of metrics or shortcuts builds
 * the header anew, after which refresh() must run to fill it.
 */
#include "Overlay/AnswerPanel.h"

#include "Components/AnimationTiming.h"
#include "Components/AnswerContent.h"
#include "Components/Divider.h"
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PieceFrames.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemeScrollBar.h"
#include "Components/ShortcutChip.h"
#include "Components/SymbolView.h"
#include "Components/TabularNumberLabel.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/AnswerPanelGeometry.h"
#include "Overlay/AnswerResizeGrip.h"
#include "Overlay/AutoAnswerButton.h"
#include "Overlay/OverlayContext.h"
#include "Settings/AppSettings.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace velmo::app {

namespace {

// Points between a button's symbol or text and its shortcut chip.
constexpr qreal chipSpacing = 5;

// Without a shortcut the help stands alone instead of ending in empty brackets.
QString withKeys(const QString& help, const QString& keys) {
    return keys.isEmpty() ? help : help + QStringLiteral(" (") + keys + u')';
}

} // namespace

// The count starts at the number of messages already there, so that these do not pass for new
// answers in followCount().
AnswerPanel::AnswerPanel(core::LiveSession& live, OverlayContext& context, bool anchoredAtTop,
                         AnswerShortcutTexts shortcuts, QWidget* parent)
    : GlassBackground(int(context.settings().overlayOpacity()), cornerRadius, parent), live_(live),
      context_(context), settings_(context.settings()), anchoredAtTop_(anchoredAtTop),
      shortcuts_(std::move(shortcuts)), metrics_(context.metrics()),
      shownCount_(live.state().messages().size()), scrollAnimation_(new QVariantAnimation(this)) {
    PieceFrames::reportsPieceFrame(this);
    GlassBackground::setMetrics(metrics_);

    topGrip_ = new AnswerResizeGrip(this);
    bottomGrip_ = new AnswerResizeGrip(this);
    divider_ = new Divider(0.4, this);
    body_ = new QScrollArea(this);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent, as the scroll area takes ownership of its bar; the same holds for the
    // content widget below.
    scrollBar_ = new SchemeScrollBar(metrics_);
    body_->setVerticalScrollBar(scrollBar_);
    body_->setAutoFillBackground(false);
    body_->viewport()->setAutoFillBackground(false);
    bodyContent_ = new QWidget;
    // The card grows while an answer streams in; only the new part needs painting.
    bodyContent_->setAttribute(Qt::WA_StaticContents);
    auto* padded = new QVBoxLayout(bodyContent_);
    // Takes up the space below the card, which is inserted ahead of it, so that a short answer
    // stays at the top.
    padded->addStretch(1);
    body_->setWidget(bodyContent_);
    // setWidget() turns background filling on for the widget it is given, so turning it off has to
    // come afterwards. Otherwise the glass behind the answer would be covered.
    bodyContent_->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topGrip_);
    column->addWidget(divider_);
    column->addWidget(body_);
    column->addWidget(bottomGrip_);

    // Both grips are connected once, though at most one is visible, so that moving the panel to
    // the other row needs no new connections.
    for (AnswerResizeGrip* grip : {topGrip_, bottomGrip_}) {
        connect(grip, &AnswerResizeGrip::dragged, this, &AnswerPanel::resizeBy);
        connect(grip, &AnswerResizeGrip::dragEnded, this, &AnswerPanel::finishResize);
    }
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation moves the real scroll bar, so stopping it leaves the answer where
    // it stands.
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { body_->verticalScrollBar()->setValue(value.toInt()); });

    const core::LiveState& state = live_.state();
    connect(&state, &core::LiveState::messageAppended, this, [this] { followCount(); });
    connect(&state, &core::LiveState::messageRemoved, this, [this] { followCount(); });
    connect(&state, &core::LiveState::messagesReset, this, [this] { followCount(); });
    // Changes to other messages need no drawing now, as their text is read from the state when
    // they become current.
    const auto followMessage = [this](qsizetype index) {
        if (index == live_.state().currentIndex()) {
            showCurrentMessage();
        }
    };
    connect(&state, &core::LiveState::messageChanged, this, followMessage);
    connect(&state, &core::LiveState::messageContentChanged, this,
            [this](qsizetype index, const QString& tail) {
                if (index != live_.state().currentIndex()) {
                    return;
                }
                // The card of this message takes the new text alone.
                if (content_ && shownID_ == live_.state().messages().at(index).id) {
                    content_->appendContent(tail);
                } else {
                    // No card of this message exists yet, so one is built from the whole message,
                    // which the tail alone could not fill.
                    showCurrentMessage();
                }
            });
    connect(&state, &core::LiveState::currentIndexChanged, this, [this] {
        // Another answer is always shown from its top.
        scrollAnimation_->stop();
        refresh();
        body_->verticalScrollBar()->setValue(0);
    });
    connect(&state, &core::LiveState::hasUnseenAnswerChanged, this, [this] { refreshHeader(); });
    connect(&state, &core::LiveState::isGeneratingChanged, this, [this] { refreshHeader(); });
    connect(&state, &core::LiveState::autoAnswerChanged, this,
            [this](core::AutoAnswerStatus status) { autoAnswer_->setStatus(status); });
    connect(&state, &core::LiveState::scrollTickChanged, this, &AnswerPanel::scrollByStep);

    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this,
            [this](qint64 opacity) { setOpacity(int(opacity)); });
    connect(&settings_, &core::AppSettings::answerHeightChanged, this, [this] { refresh(); });
    // Moved to the other row, the card keeps its place in the answer and its folding; only the
    // grip changes edge.
    connect(&settings_, &core::AppSettings::anchorChanged, this, [this] {
        const bool top = core::isTop(settings_.anchor());
        // The anchor can change without leaving its row, and then nothing here depends on it.
        if (top != anchoredAtTop_) {
            anchoredAtTop_ = top;
            refresh();
        }
    });
    connect(&context_, &OverlayContext::metricsChanged, this, [this] { applyMetrics(); });
    // Only the present card has to be told; a later one reads the size from the settings when it
    // is made.
    connect(&settings_, &core::AppSettings::fontSizeIndexChanged, this, [this] {
        if (content_) {
            content_->setFontSize(settings_.fontSize());
        }
    });

    // Builds the header and shows the first message. It has to come last, as it uses the grips,
    // the scroll bar and the body's layout made above.
    applyMetrics();
}

AnswerPanel::~AnswerPanel() = default;

// The grip sits on the edge away from the anchored one, as that is the edge that moves when the
// height changes.
AnswerResizeGrip* AnswerPanel::resizeGrip() const {
    return anchoredAtTop_ ? bottomGrip_ : topGrip_;
}

// The texts are built into the chips and tool tips, so new ones need a new header; refresh() then
// restores its button states.
void AnswerPanel::setShortcuts(AnswerShortcutTexts shortcuts) {
    shortcuts_ = std::move(shortcuts);
    buildHeader();
    refresh();
}

void AnswerPanel::setMinimized(bool minimized) {
    if (minimized == isMinimized_) {
        return;
    }
    isMinimized_ = minimized;
    refresh();
}

// Shows the symbol if there is one, else the text, beside a chip that is hidden when no keys are
// assigned. With chipFirst the chip stands on the left, so the chips of the two arrow buttons both
// face the counter between them. The button starts out as a child of header_, which must exist by
// then, and callers may move it to a group.
GlassButton* AnswerPanel::chipButton(const QString& symbol, const QString& text, const QString& keys,
                                     bool chipFirst) {
    auto* button = new GlassButton(GlassButtonStyle::Kind::quiet, buttonHeight, header_);
    button->setMetrics(metrics_);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics_.pixels(chipSpacing));
    QWidget* face = nullptr;
    if (!symbol.isEmpty()) {
        auto* view = new SymbolView(symbol, GlassButtonStyle::fontPoints, Theme::primary(), label);
        view->setMetrics(metrics_);
        face = view;
    } else {
        auto* view = new TextLabel(text, GlassButtonStyle::fontPoints, QFont::Medium, label);
        view->setMetrics(metrics_);
        face = view;
    }
    auto* chip = new ShortcutChip(keys, false, label);
    chip->setMetrics(metrics_);
    chip->setVisible(!keys.isEmpty());
    row->addWidget(chipFirst ? static_cast<QWidget*>(chip) : face, 0, Qt::AlignVCenter);
    row->addWidget(chipFirst ? face : static_cast<QWidget*>(chip), 0, Qt::AlignVCenter);
    button->setContent(label);
    return button;
}

// The old header is deleted at once together with its buttons and their connections, so the member
// pointers into it are set again here. The new widgets start with no counter text and with both
// Stop and New not yet hidden, which is why callers run refresh() afterwards.
void AnswerPanel::buildHeader() {
    delete header_;
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(metrics_.pixels(6), metrics_.pixels(5), metrics_.pixels(6), metrics_.pixels(5));
    row->setSpacing(metrics_.pixels(headerSpacing));

    navigation_ = new QWidget(header_);
    auto* navigationRow = new QHBoxLayout(navigation_);
    navigationRow->setContentsMargins(0, 0, 0, 0);
    navigationRow->setSpacing(metrics_.pixels(headerSpacing));
    previous_ = chipButton(QStringLiteral("chevron.left"), QString(), shortcuts_.previousAnswer, false);
    previous_->setToolTip(
        plainToolTip(withKeys(QStringLiteral("Previous answer"), shortcuts_.previousAnswer)));
    previous_->setAccessibleName(QStringLiteral("Previous answer"));
    connect(previous_, &QAbstractButton::clicked, this, [this] { live_.showPreviousAnswer(); });
    counter_ = new TabularNumberLabel(QString(), 11.5, QFont::Medium, navigation_);
    counter_->setMetrics(metrics_);
    counter_->setTone(TextLabel::Tone::secondary);
    next_ = chipButton(QStringLiteral("chevron.right"), QString(), shortcuts_.nextAnswer, true);
    next_->setToolTip(plainToolTip(withKeys(QStringLiteral("Next answer"), shortcuts_.nextAnswer)));
    next_->setAccessibleName(QStringLiteral("Next answer"));
    connect(next_, &QAbstractButton::clicked, this, [this] { live_.showNextAnswer(); });
    latest_ = new GlassButton(QStringLiteral("New"), GlassButtonStyle::Kind::accent, 24, navigation_);
    latest_->setMetrics(metrics_);
    latest_->setHelp(QStringLiteral("Jump to the newest answer"));
    connect(latest_, &QAbstractButton::clicked, this, [this] { live_.showLatestAnswer(); });
    for (QWidget* item : std::initializer_list<QWidget*>{previous_, counter_, next_, latest_}) {
        item->setParent(navigation_);
        navigationRow->addWidget(item, 0, Qt::AlignVCenter);
    }
    navigationRow->addStretch(1);
    // The header row adds its own spacing after this group, so only the remainder is added here.
    // Subtracting in pixels makes the two parts add up to exactly pixels(8), with no rounding gap.
    navigationRow->addSpacing(metrics_.pixels(8) - metrics_.pixels(headerSpacing));
    // Takes all the spare width and so pushes the other buttons to the right.
    row->addWidget(navigation_, 1);

    autoAnswer_ = new AutoAnswerButton(live_.state().autoAnswer(), header_);
    autoAnswer_->setMetrics(metrics_);
    connect(autoAnswer_, &QAbstractButton::clicked, this, [this] { live_.toggleAutoAnswer(); });
    row->addWidget(autoAnswer_, 0, Qt::AlignVCenter);

    actions_ = new QWidget(header_);
    auto* actionsRow = new QHBoxLayout(actions_);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(metrics_.pixels(headerSpacing));
    stop_ = new GlassButton(QStringLiteral("Stop"), GlassButtonStyle::Kind::quiet, buttonHeight, actions_);
    stop_->setMetrics(metrics_);
    stop_->setHelp(QStringLiteral("Stop generating"));
    connect(stop_, &QAbstractButton::clicked, this, [this] { live_.cancelGeneration(); });
    another_ = new GlassButton(GlassButtonStyle::Kind::quiet, buttonHeight, actions_);
    another_->setMetrics(metrics_);
    another_->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
    another_->setToolTip(plainToolTip(QStringLiteral("Give me a different answer")));
    another_->setAccessibleName(QStringLiteral("Another answer"));
    connect(another_, &QAbstractButton::clicked, this, [this] { live_.requestAnotherAngle(); });
    clear_ = chipButton(QString(), QStringLiteral("Clear"), shortcuts_.clearAnswers, false);
    clear_->setParent(actions_);
    clear_->setHelp(withKeys(QStringLiteral("Clear answers"), shortcuts_.clearAnswers));
    connect(clear_, &QAbstractButton::clicked, this, [this] { live_.clearAnswers(); });
    minimize_ = new IconButton(QStringLiteral("chevron.up"), QStringLiteral("Minimize"),
                               GlassButtonStyle::Kind::quiet, buttonHeight, actions_);
    minimize_->setMetrics(metrics_);
    // The flag is read at the click, so the one connection serves for both folding and unfolding.
    connect(minimize_, &QAbstractButton::clicked, this, [this] { setMinimized(!isMinimized_); });
    for (QWidget* item : std::initializer_list<QWidget*>{stop_, another_, clear_, minimize_}) {
        actionsRow->addWidget(item, 0, Qt::AlignVCenter);
    }
    row->addWidget(actions_, 0, Qt::AlignVCenter);

    // Index 1 lies between the top grip and the divider, in the order the constructor set up.
    // Deleting the old header has freed that place.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, header_);
}

// The stored metrics are replaced first, because buildHeader() and refresh() measure with them.
// The card is kept and only rescaled, so the reader does not lose it.
void AnswerPanel::applyMetrics() {
    metrics_ = context_.metrics();
    GlassBackground::setMetrics(metrics_);
    topGrip_->setMetrics(metrics_);
    bottomGrip_->setMetrics(metrics_);
    scrollBar_->setMetrics(metrics_);
    const int horizontal = metrics_.pixels(16);
    const int vertical = metrics_.pixels(14);
    bodyContent_->layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
    buildHeader();
    if (content_) {
        content_->setMetrics(metrics_);
    }
    refresh();
}

// Brings visibility, height and width in line with the state, the settings and a running drag. It
// can be called at any time after construction and repeated freely, as it sets each property
// outright. Grips, divider and body show only when there are messages and the panel is not folded.
void AnswerPanel::refresh() {
    const bool hasMessages = !live_.state().messages().isEmpty();
    const bool expanded = hasMessages && !isMinimized_;
    topGrip_->setVisible(expanded && !anchoredAtTop_);
    bottomGrip_->setVisible(expanded && anchoredAtTop_);
    divider_->setVisible(expanded);
    body_->setVisible(expanded);
    // During a drag the height under the pointer wins over the stored one, which has not been
    // changed yet.
    body_->setFixedHeight(metrics_.pixels(draggedHeight_.value_or(settings_.answerHeight())));
    if (hasMessages) {
        setFixedWidth(metrics_.pixels(panelWidth));
    } else {
        // A fixed width sets both limits, so both have to be released before the panel can shrink
        // to the button.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        // The natural width: the automatic-answer button's.
        resize(sizeHint());
    }
    refreshHeader();
    // Runs for a folded panel too, so that the right card is ready when it is expanded.
    showCurrentMessage();
    updateGeometry();
}

void AnswerPanel::refreshHeader() {
    const core::LiveState& state = live_.state();
    const qsizetype count = state.messages().size();
    const qsizetype index = state.currentIndex();
    // Without answers both groups disappear and the automatic-answer button is left alone in the
    // header.
    navigation_->setVisible(count > 0);
    actions_->setVisible(count > 0);
    // The index counts from 0 and the label from 1: index 1 of 3 messages reads "2 / 3". At index
    // 2 the next button is disabled, as 2 is not below 3 - 1.
    counter_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    counter_->setAccessibleName(QStringLiteral("Answer %1 of %2").arg(index + 1).arg(count));
    previous_->setEnabled(index > 0);
    next_->setEnabled(index < count - 1);
    latest_->setVisible(state.hasUnseenAnswer());
    // Stop and the button for another answer take turns, so exactly one of them is offered while
    // the group is visible.
    stop_->setVisible(state.isGenerating());
    another_->setVisible(!state.isGenerating());
    minimize_->setSymbol(isMinimized_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"));
    minimize_->setHelp(isMinimized_ ? QStringLiteral("Expand") : QStringLiteral("Minimize"));
    autoAnswer_->setStatus(state.autoAnswer());
}

// The message's id decides between updating and replacing. The same id keeps the card and its
// scroll position, a different one gets a new card, and no current message leaves the body empty.
void AnswerPanel::showCurrentMessage() {
    const std::optional<core::AIMessage> message = live_.currentMessage();
    if (!message) {
        dropContent();
        shownID_.reset();
        return;
    }
    if (content_ && shownID_ == message->id) {
        content_->setMessage(*message);
        return;
    }
    // Another message: a card of its own, from the top.
    dropContent();
    // The callback lets the card ask for the answer again, which can lead back here and replace
    // that very card.
    content_ = new AnswerContent(
        *message, settings_.fontSize(), [this] { live_.requestAnswer(); }, bodyContent_);
    content_->setMetrics(metrics_);
    // Index 0 puts the card ahead of the stretch that fills the rest of the body.
    static_cast<QVBoxLayout*>(bodyContent_->layout())->insertWidget(0, content_);
    shownID_ = message->id;
    scrollAnimation_->stop();
    body_->verticalScrollBar()->setValue(0);
}

void AnswerPanel::dropContent() {
    // A failed answer's Retry replaces its card from inside its own click.
    if (content_) {
        // The deletion waits for the event loop, so the old card is hidden and taken out of the
        // layout now; otherwise it could show beside its successor until then.
        content_->hide();
        bodyContent_->layout()->removeWidget(content_);
        content_->deleteLater();
        content_ = nullptr;
    }
}

// Going from 2 messages to 3 expands a folded panel, while going from 3 to 2 leaves it folded. The
// count is stored in both cases, so that the next answer after a removal is again seen as new.
void AnswerPanel::followCount() {
    const qsizetype count = live_.state().messages().size();
    // A new answer always expands the panel, and so does emptying the list.
    if (count > shownCount_ || count == 0) {
        isMinimized_ = false;
    }
    shownCount_ = count;
    refresh();
}

void AnswerPanel::scrollByStep() {
    QScrollBar* bar = body_->verticalScrollBar();
    // The step is worked out in unzoomed points and turned back into pixels: at zoom 2 a bar value
    // of 80 is an offset of 40.
    const double offset = bar->value() / metrics_.zoom();
    const int target = metrics_.pixels(AnswerPanelGeometry::scrollTarget(offset, live_.scrollDirection()));
    // A step during a running scroll starts from where the bar is now, not from where the last one
    // was heading.
    scrollAnimation_->stop();
    const int duration = AnimationTiming::current().answerScrollMs;
    // Without a duration the bar jumps straight to the target.
    if (duration <= 0) {
        bar->setValue(target);
        return;
    }
    scrollAnimation_->setDuration(duration);
    scrollAnimation_->setStartValue(bar->value());
    // The target is computed without knowing how long the answer is; the scroll bar itself keeps
    // values within its range.
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

// The height at the first move is kept as the base for the whole drag, so dy must be the distance
// since the drag began. Moves of 10 and then 25 give the start height changed by 25, not by 35.
// The settings stay untouched until the drag ends.
void AnswerPanel::resizeBy(qreal dy) {
    const double start = dragStartHeight_.value_or(settings_.answerHeight());
    dragStartHeight_ = start;
    draggedHeight_ = AnswerPanelGeometry::draggedHeight(start, dy, anchoredAtTop_, settings_.zoom());
    refresh();
}

void AnswerPanel::finishResize() {
    dragStartHeight_.reset();
    // The dragged height is cleared before it is handed on, so that a refresh() during that call
    // reads the settings again. A grip released without having moved leaves no height, and nothing
    // is passed on.
    if (const auto height = std::exchange(draggedHeight_, std::nullopt)) {
        context_.resizeAnswer(*height);
    }
}

} // namespace velmo::app
