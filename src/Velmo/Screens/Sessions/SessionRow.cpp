/*
 * Shows one session as a set of child widgets over a cached background pixmap, and turns clicks
 * and menu choices into calls on the model. setSession() stores the session and the state derived
 * from it, pushes both into the children and then lays them out by hand; a resize repeats only the
 * layout. The actions read the stored session when they run, so a reused row acts on whatever it
 * shows at that moment. Deleting is only announced with a signal and left to the receiver.
 */
#include "Screens/Sessions/SessionRow.h"

#include "Components/Badge.h"
#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Sessions/RowMenuButton.h"

#include <Export/ExportFormat.h>
#include <Live/LiveSession.h>
#include <Models/SessionKind.h>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QtMath>

namespace velmo::app {

namespace {

constexpr int padding = 12;
constexpr int spacing = 13;
constexpr int tileSide = 38;
constexpr int minimumGap = 10;
constexpr int badgeGap = 7;
constexpr int lineGap = 3;
constexpr int plainPadding = 10;

// The rounded body of a row with its border on the background around it, drawn once for every row
// of the same size, scale and colours: stroking the curved border costs more than the rest of the
// row put together, and a keystroke in the search draws every row in view again.
QPixmap rowBody(QSize size, qreal ratio, const QColor& background, const QColor& fill, const QColor& border) {
    // The key holds everything the drawing depends on, so another colour scheme or a screen of
    // another scale gets its own entry. A new parameter that changes the look must go into the key
    // too, or rows would get a stale picture.
    const QString key = QStringLiteral("velmo-session-row-%1x%2@%3-%4-%5-%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(background.rgba())
                            .arg(fill.rgba())
                            .arg(border.rgba());
    QPixmap body;
    if (QPixmapCache::find(key, &body)) {
        return body;
    }
    // The pixmap is sized in device pixels: a 600 by 62 row at a ratio of 1.5 needs 900 by 93.
    // Rounding up keeps a fractional last pixel from being left uncovered. Once the ratio is set,
    // the painter below works in the row's own coordinates.
    body = QPixmap(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)));
    body.setDevicePixelRatio(ratio);
    body.fill(background);
    QPainter painter(&body);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = 0.75;
    // A pen is centred on its path, so the shape is inset by half the pen's width, 0.375, to keep
    // the whole border inside the pixmap.
    const QRectF shape =
        QRectF(QPointF(0, 0), QSizeF(size)).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(shape, 12, 12);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, width));
    painter.drawPath(path);
    // Painting ends before the pixmap is shared with the cache and the caller.
    painter.end();
    QPixmapCache::insert(key, body);
    return body;
}

} // namespace

SessionRow::SessionRow(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_Hover);
    // The row paints its corners in the window's colour, so what lies under it is not drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(rowHeight);
    tile_ = new SymbolView(QString(), 16, Theme::accent(), this);
    tile_->setFrameSize({tileSide, tileSide});
    tile_->setTile(Theme::accent().withOpacity(0.12), 10);
    title_ = new TextLabel(QString(), 14, QFont::Medium, this);
    badge_ = new Badge(QString(), Theme::accent(), this);
    subtitle_ = new TextLabel(QString(), 12, QFont::Normal, this);
    subtitle_->setTone(TextLabel::Tone::secondary);

    start_ =
        new ProminentButton(QStringLiteral("Start"), Theme::accent(), ProminentButton::Size::small, this);
    plain_ = new QPushButton(this);
    plain_->setFont(Metrics().font(11));
    connect(start_, &QPushButton::clicked, this, &SessionRow::openSession);
    // This button serves both "Show" and "Review", so the choice is made from the state at the
    // time of the click, not when the signal is connected.
    connect(plain_, &QPushButton::clicked, this, [this] {
        if (state_.primary == SessionRowState::Primary::show) {
            showLive();
        } else {
            openSession();
        }
    });

    menuButton_ = new RowMenuButton(this);
    // Must come before setMenu(), because it creates menu_.
    buildMenu();
    menuButton_->setMenu(menu_);
}

void SessionRow::buildMenu() {
    menu_ = new QMenu(this);
    // The text stays empty until setSession() sets it from the state.
    openAction_ = menu_->addAction(QString(), this, &SessionRow::openSession);
    // Each action works on a copy: the model reloads the list, and this row may be given another
    // session while the action runs.
    menu_->addAction(QStringLiteral("Edit…"), this, [this] { model_.beginEditing(core::Session(session_)); });
    menu_->addAction(QStringLiteral("Duplicate"), this,
                     [this] { model_.duplicate(core::Session(session_)); });
    auto* exports = new QMenu(QStringLiteral("Export"), menu_);
    for (const core::ExportFormat format : core::allCases<core::ExportFormat>()) {
        exports->addAction(core::title(format), this,
                           [this, format] { model_.exportSession(core::Session(session_), format); });
    }
    // addMenu() returns the submenu's own action; hiding that one action in setSession() takes the
    // whole Export entry away.
    exportAction_ = menu_->addMenu(exports);
    menu_->addSeparator();
    deleteAction_ = menu_->addAction(QStringLiteral("Delete…"), this,
                                     [this] { emit deleteRequested(core::Session(session_)); });
}

QPushButton* SessionRow::primaryButton() const {
    return state_.primary == SessionRowState::Primary::start ? static_cast<QPushButton*>(start_) : plain_;
}

// The texts and the choice of button are set before placeChildren(), which measures them. The
// state is computed only here, so a text that depends on `now` stays as it is until the next call.
void SessionRow::setSession(const core::Session& session, bool isLive, double now) {
    session_ = session;
    state_ = SessionRowState::of(session, isLive, now);
    setAccessibleName(state_.title);
    tile_->setSymbol(core::symbolName(session.kind));
    badge_->setText(state_.badge);
    badge_->setColor(state_.badgeColor);
    const bool start = state_.primary == SessionRowState::Primary::start;
    start_->setVisible(start);
    plain_->setVisible(!start);
    plain_->setText(SessionRowState::primaryTitle(state_.primary));
    openAction_->setText(state_.openTitle);
    exportAction_->setVisible(state_.canExport);
    deleteAction_->setEnabled(state_.canDelete);
    placeChildren();
    update();
}

// Works inwards from both ends: the tile on the left, the menu button and the primary button on
// the right, and the texts share what remains. In a 600 pixel row with a 60 pixel primary button,
// `right` goes from 588 to 553 and then to 457; `left` is 63, so 394 pixels are available for the
// texts.
void SessionRow::placeChildren() {
    const int middle = height() / 2;
    tile_->setGeometry(padding, middle - tileSide / 2, tileSide, tileSide);

    int right = width() - padding;
    menuButton_->setGeometry(right - RowMenuButton::side, middle - RowMenuButton::side / 2,
                             RowMenuButton::side, RowMenuButton::side);
    right -= RowMenuButton::side + spacing;
    QPushButton* primary = primaryButton();
    QSize primarySize = primary->sizeHint();
    if (primary == plain_) {
        // The style's push buttons are at least 80 pixels wide; a small one fits its title.
        primarySize.setWidth(plain_->fontMetrics().horizontalAdvance(plain_->text()) + 2 * plainPadding);
    }
    primary->setGeometry(right - primarySize.width(), middle - primarySize.height() / 2, primarySize.width(),
                         primarySize.height());
    right -= primarySize.width() + spacing + minimumGap + spacing;

    const int left = padding + tileSide + spacing;
    // Clamped at zero, since in a very narrow row the buttons would otherwise leave a negative
    // width.
    const int available = std::max(0, right - left);
    const QSize badgeSize = badge_->sizeHint();
    const int titleHeight = title_->fontMetrics().height();
    const int lineHeight = std::max(titleHeight, badgeSize.height());
    const int subtitleHeight = subtitle_->fontMetrics().height();
    // The two text lines and the gap between them are centred as one block; within the first line,
    // title and badge are each centred on the taller of the two.
    const int top = middle - (lineHeight + lineGap + subtitleHeight) / 2;

    // The badge keeps its full width and the title gives way. With 394 pixels available and a 50
    // pixel badge, the title may take 337: one measuring 100 gets 101 and the badge starts at 171,
    // while a longer one is elided and the badge ends at 457 at the latest.
    const int titleRoom = std::max(0, available - badgeGap - badgeSize.width());
    // Elides the full title from the state, not the label's current text, so that a row made wider
    // again gets its lost letters back.
    const QString title = title_->fontMetrics().elidedText(state_.title, Qt::ElideRight, titleRoom);
    title_->setText(title);
    const int titleWidth = std::min(titleRoom, title_->fontMetrics().horizontalAdvance(title) + 1);
    title_->setGeometry(left, top + (lineHeight - titleHeight) / 2, titleWidth, titleHeight);
    badge_->setGeometry(left + titleWidth + badgeGap, top + (lineHeight - badgeSize.height()) / 2,
                        badgeSize.width(), badgeSize.height());
    subtitle_->setText(subtitle_->fontMetrics().elidedText(state_.subtitle, Qt::ElideRight, available));
    subtitle_->setGeometry(left, top + lineHeight + lineGap, available, subtitleHeight);
}

void SessionRow::openSession() {
    model_.open(core::Session(session_));
}

// The live session may be absent, for instance when the row has not been refilled since it ended;
// then the stored session is simply opened.
void SessionRow::showLive() {
    if (core::LiveSession* live = model_.live()) {
        live->setHidden(false);
    }
    model_.open(core::Session(session_));
}

// Hovering changes only the two opacities, so rows of one size, scale and palette need two cached
// bodies, one hovered and one not.
void SessionRow::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.drawPixmap(
        QPointF(0, 0),
        rowBody(size(), devicePixelRatioF(), palette().color(QPalette::Window),
                withOpacity(Theme::controlBackground().resolved(scheme), hovered_ ? 1.0 : 0.75),
                withOpacity(Theme::separator().resolved(scheme), hovered_ ? 1.0 : 0.55)));
}

// The elided texts depend on the width, so they are worked out again along with the positions.
void SessionRow::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void SessionRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SessionRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void SessionRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        openSession();
    }
}

void SessionRow::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once instead of waiting for a choice; the chosen action runs later
    // through its own connection.
    menu_->popup(event->globalPos());
}

} // namespace velmo::app
