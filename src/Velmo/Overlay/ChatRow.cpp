/*
 * Shows the session's chat draft and attached screenshots in a glass row with a text field and
 * buttons to add a screenshot, send and close. User input goes out as calls on the live session,
 * and what is shown comes back through the change signals of its state: followDraft() for the
 * text, rebuildThumbnails() for the strip, refreshButtons() for what can be pressed. The overlay
 * context supplies metrics and shortcut keys, applied in the constructor and again when they
 * change. The child widgets have to exist before these methods run, since they use them unchecked.
 */
#include "Overlay/ChatRow.h"

#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/PieceFrames.h"
#include "Components/ShortcutChip.h"
#include "Components/SidewaysScrollArea.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/ScreenThumbnail.h"
#include "Services/HotkeyAction.h"
#include "Settings/AppSettings.h"
#include "Text/TextRules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr qreal chipSpacing = 5;

} // namespace

ChatRow::ChatRow(core::LiveSession& live, OverlayContext& context, QWidget* parent)
    : GlassBackground(int(context.settings().overlayOpacity()), cornerRadius, parent), live_(live),
      context_(context), settings_(context.settings()), metrics_(context.metrics()) {
    PieceFrames::reportsPieceFrame(this);

    strip_ = new SidewaysScrollArea(this);
    stripContent_ = new QWidget;
    stripRow_ = new QHBoxLayout(stripContent_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item and pushes the thumbnails, which are inserted before it, to
    // the left.
    stripRow_->addStretch(1);
    strip_->setWidget(stripContent_);
    // The scroll area paints its widget's background; the glass shows through instead.
    stripContent_->setAutoFillBackground(false);

    inputRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(inputRow_);
    row->setContentsMargins(0, 0, 0, 0);

    field_ = new QLineEdit(inputRow_);
    field_->setPlaceholderText(QStringLiteral("Ask anything\u2026"));
    field_->setFrame(false);
    field_->setAccessibleName(QStringLiteral("Message"));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(palette);
    field_->setAutoFillBackground(false);
    // The filter sees Escape before the field does; see eventFilter().
    field_->installEventFilter(this);
    // Whoever focuses the row means the field.
    setFocusProxy(field_);
    // textEdited comes only from the user's edits, not from setText(), so followDraft() can fill
    // the field without writing the text back to the session.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { live_.setChatDraft(text); });
    // Return sends even while the send button is disabled; the session ignores an empty draft.
    connect(field_, &QLineEdit::returnPressed, this, [this] { live_.sendChat(); });
    row->addWidget(field_, 1, Qt::AlignVCenter);

    attach_ =
        chipButton(QStringLiteral("camera.viewfinder"), QString(), QString(), GlassButtonStyle::Kind::quiet);
    connect(attach_, &QAbstractButton::clicked, this, [this] { live_.attachScreenToChat(); });
    send_ = chipButton(QString(), QStringLiteral("Send"), QStringLiteral("\u21B5"),
                       GlassButtonStyle::Kind::accent);
    send_->setHelp(QStringLiteral("Send message"));
    connect(send_, &QAbstractButton::clicked, this, [this] { live_.sendChat(); });
    close_ = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close chat (Esc)"),
                            GlassButtonStyle::Kind::quiet, buttonHeight, inputRow_);
    connect(close_, &QAbstractButton::clicked, this, [this] { live_.setChatOpen(false); });
    for (QWidget* button : std::initializer_list<QWidget*>{attach_, send_, close_}) {
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* column = new QVBoxLayout(this);
    column->addWidget(strip_);
    column->addWidget(inputRow_);

    const core::LiveState& state = live_.state();
    connect(&state, &core::LiveState::chatDraftChanged, this, [this] { followDraft(); });
    // The send button depends on the screenshots as well as on the draft, so both are brought up
    // to date.
    connect(&state, &core::LiveState::attachedScreensChanged, this, [this] {
        rebuildThumbnails();
        refreshButtons();
    });
    connect(&state, &core::LiveState::isCapturingScreenChanged, this, [this] { refreshButtons(); });
    connect(&settings_, &core::AppSettings::overlayOpacityChanged, this,
            [this](qint64 opacity) { setOpacity(int(opacity)); });
    connect(&context_, &OverlayContext::metricsChanged, this, [this] { applyMetrics(); });
    connect(&context_, &OverlayContext::shortcutsChanged, this, &ChatRow::refreshShortcuts);
    refreshShortcuts();

    applyMetrics();
    // Runs after the signals are connected, so that a draft already over the limit is cut and
    // followed like a later one.
    followDraft();
    rebuildThumbnails();
}

// Builds a button whose content is one row: the symbol, or the text if there is no symbol,
// followed by a chip with the keys. applyMetrics() and refreshShortcuts() find these parts again
// by their type among the content's children, so a new kind of part needs handling there too.
GlassButton* ChatRow::chipButton(const QString& symbol, const QString& text, const QString& keys,
                                 GlassButtonStyle::Kind kind) {
    auto* button = new GlassButton(kind, buttonHeight, inputRow_);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    if (!symbol.isEmpty()) {
        row->addWidget(new SymbolView(symbol, GlassButtonStyle::fontPoints, Theme::primary(), label), 0,
                       Qt::AlignVCenter);
    } else {
        auto* face = new TextLabel(text, GlassButtonStyle::fontPoints, QFont::Medium, label);
        const GlassButtonStyle& style = button->buttonStyle();
        // The label is a widget of its own, so it is given the button style's text colour for both
        // schemes.
        face->setColor(Color(style.foreground(ColorScheme::light), style.foreground(ColorScheme::dark)));
        row->addWidget(face, 0, Qt::AlignVCenter);
    }
    row->addWidget(new ShortcutChip(keys, false, label), 0, Qt::AlignVCenter);
    button->setContent(label);
    return button;
}

// Only the screenshot button follows the shortcut table; the send button's key is fixed. Without
// keys the chip is hidden and the help text leaves out the brackets.
void ChatRow::refreshShortcuts() {
    const QString keys = context_.keysOf(HotkeyAction::attachScreen);
    auto* chip = attach_->content()->findChild<ShortcutChip*>();
    chip->setKeys(keys);
    chip->setVisible(!keys.isEmpty());
    attach_->setHelp(keys.isEmpty() ? QStringLiteral("Add screenshot")
                                    : QStringLiteral("Add screenshot (%1)").arg(keys));
    attach_->setAccessibleName(QStringLiteral("Add screenshot"));
}

void ChatRow::applyMetrics() {
    metrics_ = context_.metrics();
    GlassBackground::setMetrics(metrics_);
    setFixedWidth(metrics_.pixels(rowWidth));
    const int padding = metrics_.pixels(6);
    layout()->setContentsMargins(padding, padding, padding, padding);
    layout()->setSpacing(metrics_.pixels(6));
    stripRow_->setSpacing(metrics_.pixels(6));
    inputRow_->layout()->setSpacing(metrics_.pixels(4));
    field_->setFont(metrics_.font(13));
    field_->setTextMargins(metrics_.pixels(8), 0, metrics_.pixels(8), 0);
    for (GlassButton* button : {attach_, send_}) {
        button->setMetrics(metrics_);
        QWidget* label = button->content();
        label->layout()->setSpacing(metrics_.pixels(chipSpacing));
        for (SymbolView* view : label->findChildren<SymbolView*>()) {
            view->setMetrics(metrics_);
        }
        for (TextLabel* view : label->findChildren<TextLabel*>()) {
            view->setMetrics(metrics_);
        }
        for (ShortcutChip* chip : label->findChildren<ShortcutChip*>()) {
            chip->setMetrics(metrics_);
        }
    }
    close_->setMetrics(metrics_);
    for (ScreenThumbnail* thumbnail : thumbnails_) {
        thumbnail->setMetrics(metrics_);
    }
    // Comes last, once the thumbnails and the spacing between them have their new sizes.
    strip_->fitWidget();
    updateGeometry();
}

void ChatRow::followDraft() {
    const QString& draft = live_.state().chatDraft();
    // size() counts UTF-16 units, of which a grapheme has at least one, so a draft within the
    // limit by size needs no costlier grapheme count. An emoji of two units counts as one
    // grapheme, so a draft can pass the limit by size and still be left whole.
    if (draft.size() > draftLimit && core::text::graphemeCount(draft) > draftLimit) {
        // Writing the cut draft back comes round here again, with the cut text.
        live_.setChatDraft(core::text::graphemePrefix(draft, draftLimit));
        return;
    }
    // While the user types the field already holds the draft, and setting it again would lose the
    // undo history and the selection.
    if (field_->text() != draft) {
        // setText() puts the cursor at the end, so its old place is restored as far as the new
        // text reaches: a cursor at 7 goes to 3 when the draft is now three units long.
        const int cursor = field_->cursorPosition();
        field_->setText(draft);
        field_->setCursorPosition(std::min<int>(cursor, int(draft.size())));
    }
    refreshButtons();
}

void ChatRow::rebuildThumbnails() {
    qDeleteAll(thumbnails_);
    thumbnails_.clear();
    const QList<core::CapturedScreen>& screens = live_.state().attachedScreens();
    for (const core::CapturedScreen& screen : screens) {
        auto* thumbnail = new ScreenThumbnail(screen, stripContent_);
        thumbnail->setMetrics(metrics_);
        connect(thumbnail, &ScreenThumbnail::removeRequested, this,
                [this](const QUuid& id) { live_.removeAttachedScreen(id); });
        // The list's size before appending is the next free index, so thumbnails keep the
        // session's order and stay ahead of the stretch: the first goes to 0, the second to 1.
        stripRow_->insertWidget(int(thumbnails_.size()), thumbnail);
        // Shown now, so that the strip is fitted to it at once.
        thumbnail->show();
        thumbnails_ << thumbnail;
    }
    strip_->setVisible(!screens.isEmpty());
    strip_->fitWidget();
}

void ChatRow::refreshButtons() {
    const core::LiveState& state = live_.state();
    attach_->setEnabled(!state.isCapturingScreen());
    // A screenshot can be sent without text, but a draft of nothing but spaces does not count as
    // text.
    send_->setEnabled(!state.chatDraft().trimmed().isEmpty() || !state.attachedScreens().isEmpty());
}

void ChatRow::showEvent(QShowEvent* event) {
    GlassBackground::showEvent(event);
    // The user can type as soon as the row appears, without clicking the field first.
    field_->setFocus(Qt::OtherFocusReason);
}

bool ChatRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        live_.setChatOpen(false);
        // Escape is used up here and does not reach the field; all other events take the usual
        // way.
        return true;
    }
    return GlassBackground::eventFilter(watched, event);
}

} // namespace velmo::app
