/*
 * Builds the page shown before a live session and keeps its rows, buttons and microphone level in
 * step with permissions, settings and the engine's status. The constructor makes the widgets
 * first, then connects the change signals to small refresh methods and runs these once. shown_ and
 * isStarting_ together decide whether restartPreview() may touch the microphone. A press of Start,
 * or the practice sheet's confirmation, goes through start(), which releases the microphone and
 * calls the StartLive callback from the event loop; its completion clears the starting state if
 * the page still exists.
 */
#include "Screens/Connect/ConnectView.h"

#include "Components/Card.h"
#include "Components/Divider.h"
#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SectionTitle.h"
#include "Components/SymbolImage.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Connect/ConnectFooter.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Screens/Connect/EngineRow.h"
#include "Screens/Connect/MicrophonePreview.h"
#include "Screens/Connect/MicrophoneRow.h"
#include "Screens/Connect/PreviewAudio.h"
#include "Screens/Connect/ScreenRecordingRow.h"
#include "Screens/Connect/ScreenSharingRow.h"
#include "Screens/Connect/SystemAudioRow.h"
#include "Screens/Practice/PracticeSetupSheet.h"
#include "Screens/SignIn/ButtonSpinner.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr qreal cardPadding = 16;

// The tint and the device pixel ratio are baked into the pixmap, so an icon made here does not
// follow a palette change; applyColors() makes it again.
QIcon symbolIcon(const QString& symbol, qreal fontPoints, const QColor& tint, const QWidget* widget) {
    return QIcon(
        SymbolImage::pixmap(symbol, SymbolImage::sideForFont(fontPoints), tint, widget->devicePixelRatioF()));
}

// A section title over its card.
QWidget* makeGroup(const QString& title, Card* card, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionTitle(title, group));
    card->setParent(group);
    column->addWidget(card);
    return group;
}

} // namespace

ConnectView::ConnectView(AppModel& model, core::Session session, PreviewAudio& audio,
                         const core::Clock& clock, StartLive startLive, QWidget* parent)
    : QWidget(parent), model_(model), settings_(model.settings()), permissions_(model.permissions()),
      session_(std::move(session)), audio_(audio), startLive_(std::move(startLive)),
      preview_(new MicrophonePreview(audio, clock, this)) {
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Creates the labels and buttons that the refresh methods below write to, so it must come
    // before the first of them runs.
    scroll_->setWidget(makeColumn());
    outer->addWidget(scroll_);

    connect(&permissions_, &Permissions::microphoneChanged, this, [this] {
        refreshSubtitle();
        restartPreview();
    });
    connect(&permissions_, &Permissions::systemAudioChanged, this, &ConnectView::refreshSubtitle);
    connect(&settings_, &core::AppSettings::captureMicrophoneChanged, this, [this] {
        refreshFooter();
        restartPreview();
    });
    connect(&settings_, &core::AppSettings::microphoneUIDChanged, this, &ConnectView::restartPreview);
    connect(&settings_, &core::AppSettings::captureSystemAudioChanged, this, &ConnectView::refreshFooter);
    connect(&model_.engines(), &EngineSelector::engineStatusChanged, this, &ConnectView::refreshFooter);
    // The signals report later changes only; these calls set the texts, button states and colours
    // the page opens with.
    refreshSubtitle();
    refreshFooter();
    applyColors();
}

ConnectView::~ConnectView() {
    // Closes the microphone while the page's rows still exist; the preview itself is a child
    // object and goes later, with the base class.
    preview_->stop();
}

QWidget* ConnectView::makeColumn() {
    auto* content = new QWidget;
    auto* pinned = new QHBoxLayout(content);
    pinned->setContentsMargins(28, 28, 28, 28);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(maximumColumnWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The column takes the width up to its maximum and the spacer takes the rest, which keeps the
    // column at the leading edge. With content 1000 wide, the margins leave 944: 680 for the
    // column and 264 beside it.
    pinned->addWidget(columnWidget, 1);
    pinned->addStretch(0);

    back_ = new QPushButton(QStringLiteral("Sessions"), columnWidget);
    back_->setFlat(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setFont(Metrics().font(12.5));
    connect(back_, &QPushButton::clicked, this, [this] { model_.setRoute(route::Sessions{}); });
    column->addWidget(back_, 0, Qt::AlignLeft);
    column->addWidget(makeHeader(columnWidget));

    auto* audioCard = new Card(cardPadding, columnWidget);
    microphoneRow_ = new MicrophoneRow(settings_, permissions_, *preview_, audioCard);
    audioCard->addWidget(microphoneRow_);
    audioCard->addWidget(new Divider(1.0, audioCard));
    systemAudioRow_ = new SystemAudioRow(settings_, permissions_, audioCard);
    audioCard->addWidget(systemAudioRow_);
    column->addWidget(makeGroup(QStringLiteral("Audio"), audioCard, columnWidget));

    auto* usedCard = new Card(cardPadding, columnWidget);
    screenRow_ = new ScreenRecordingRow(permissions_, usedCard);
    usedCard->addWidget(screenRow_);
    usedCard->addWidget(new Divider(1.0, usedCard));
    engineRow_ = new EngineRow(model_, settings_, usedCard);
    usedCard->addWidget(engineRow_);
    usedCard->addWidget(new Divider(1.0, usedCard));
    sharingRow_ = new ScreenSharingRow(settings_, usedCard);
    usedCard->addWidget(sharingRow_);
    column->addWidget(makeGroup(QStringLiteral("Also used"), usedCard, columnWidget));

    column->addSpacing(4);
    column->addWidget(makeFooter(columnWidget));
    column->addStretch(1);
    return content;
}

QWidget* ConnectView::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(new TextLabel(QStringLiteral("Connect to your session"), 22, QFont::DemiBold, header));
    sessionTitle_ = new TextLabel(session_.displayTitle(), 13, QFont::Normal, header);
    sessionTitle_->setTone(TextLabel::Tone::secondary);
    sessionTitle_->setWordWrap(true);
    column->addWidget(sessionTitle_);
    column->addSpacing(2);
    subtitle_ = new TextLabel(QString(), 12.5, QFont::Normal, header);
    subtitle_->setTone(TextLabel::Tone::secondary);
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
    return header;
}

QWidget* ConnectView::makeFooter(QWidget* parent) {
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    startButton_ = new ProminentButton(QStringLiteral("Start session"), Theme::accent(),
                                       ProminentButton::Size::large, footer);
    startButton_->setMinimumWidth(150);
    startSpinner_ = new ButtonSpinner(startButton_);
    connect(startButton_, &QPushButton::clicked, this, [this] { start(false); });

    const int height = startButton_->sizeHint().height();
    practiseButton_ = new QPushButton(QStringLiteral("Practise with an AI interviewer…"), footer);
    practiseButton_->setFixedHeight(height);
    practiseButton_->setToolTip(
        QStringLiteral("Rehearse this session: choose topics, then an AI interviewer asks questions aloud, "
                       "cross-questions your "
                       "answers and can give you a coding problem. You get feedback when you end it."));
    connect(practiseButton_, &QPushButton::clicked, this, &ConnectView::openPracticeSheet);

    editButton_ = new QPushButton(QStringLiteral("Edit session"), footer);
    editButton_->setFixedHeight(height);
    connect(editButton_, &QPushButton::clicked, this, [this] { model_.beginEditing(session_); });

    // The cast gives the list one element type; without it the differing pointer types would not
    // compile.
    for (auto* button : {static_cast<QPushButton*>(startButton_), practiseButton_, editButton_}) {
        button->setFont(Metrics().font(13));
        // An auto-default button takes Return for itself; with this off the key is left for
        // keyPressEvent(), which presses Start.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    return footer;
}

void ConnectView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window sends another show event, and shown_ is still set then because
    // hideEvent() ignores the minimising, so the preview is not restarted.
    if (shown_)
        return;
    // Set before refresh(), since a permission change it reports leads to restartPreview(), which
    // does nothing while this is false. The explicit call at the end covers a refresh that reports
    // no change.
    shown_ = true;
    permissions_.refresh();
    microphoneRow_->setDevices(audio_.inputDevices());
    restartPreview();
}

void ConnectView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window still shows the page; only leaving it counts.
    if (event->spontaneous())
        return;
    // With this cleared, a later permission or settings change cannot reopen the microphone behind
    // a hidden page.
    shown_ = false;
    preview_->stop();
}

void ConnectView::keyPressEvent(QKeyEvent* event) {
    // Return starts the session, as the page's default button; focused controls that take Return
    // themselves keep it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // The key is used up even when Start is disabled, so it does not travel on to a parent.
        if (startButton_->isEnabled())
            startButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConnectView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The style sheet and icons hold fixed colours, so they are rebuilt when the palette changes,
    // as on a switch between light and dark.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// Brings the preview in line with the current permission, switch and device, whatever it was doing
// before. The preview's start() closes a running capture first, so a new device UID needs no
// separate stop.
void ConnectView::restartPreview() {
    // While a start runs the microphone belongs to the session being opened.
    if (!shown_ || isStarting_)
        return;
    if (permissions_.microphone() == PermissionState::granted && settings_.captureMicrophone())
        preview_->start(settings_.microphoneUID());
    else
        preview_->stop();
}

// Runs for both kinds of session: `practice` is true only from the practice sheet. A second call
// during a start is ignored.
void ConnectView::start(bool practice) {
    if (isStarting_)
        return;
    // Marks the start before anything else: a microphone permission granted further down can
    // signal back into restartPreview(), which must not reopen the preview.
    setStarting(true);
    // The live session opens the microphone itself.
    preview_->stop();
    // The start outlives the page: a successful one replaces it with the review.
    QPointer<ConnectView> page(this);
    // The callback below may run after the page is gone, so it captures these references, which
    // come from the model, and copies of the ID and the function instead of `this`.
    core::AppSettings& settings = settings_;
    Permissions& permissions = permissions_;
    // The zero delay lets the click's handlers return before the start runs, and the model as
    // context cancels it if the model is destroyed first.
    QTimer::singleShot(0, &model_,
                       [page, practice, &settings, &permissions, id = session_.id, startLive = startLive_] {
                           // Practice needs the microphone even when its capture switch is off.
                           // The start goes on whatever the request brings.
                           if ((settings.captureMicrophone() || practice) &&
                               permissions.microphone() != PermissionState::granted)
                               permissions.requestMicrophone();
                           std::optional<core::PracticeSetup> setup;
                           if (practice)
                               setup = settings.practiceSetup();
                           // Which sources are opened the live session decides from the capture preferences.
                           startLive(id, true, setup, [page] {
                               if (page)
                                   page->setStarting(false);
                           });
                       });
}

void ConnectView::setStarting(bool starting) {
    isStarting_ = starting;
    startButton_->setText(starting ? QStringLiteral("Connecting…") : QStringLiteral("Start session"));
    startSpinner_->setVisible(starting);
    refreshFooter();
}

void ConnectView::openPracticeSheet() {
    if (sheet_)
        return;
    sheet_ = new PracticeSetupSheet(
        settings_, permissions_, session_,
        [this] {
            closePracticeSheet();
            start(true);
        },
        [this] { closePracticeSheet(); }, this);
    sheet_->present();
}

void ConnectView::closePracticeSheet() {
    if (!sheet_)
        return;
    // The member is cleared before hide(), so a repeated close meanwhile returns at the check
    // above. The sheet's own callbacks lead here, so it is deleted from the event loop, not while
    // its code is still running.
    PracticeSetupSheet* sheet = sheet_;
    sheet_ = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

void ConnectView::refreshSubtitle() {
    subtitle_->setText(ConnectTexts::subtitle(permissions_.microphone(), permissions_.systemAudio()));
}

void ConnectView::refreshFooter() {
    // The inputs are all read afresh, so a signal that touches one of them can call this without
    // passing a value.
    const auto footer = ConnectFooter::of(settings_.captureMicrophone(), settings_.captureSystemAudio(),
                                          isStarting_, model_.engineStatus());
    startButton_->setEnabled(footer.startEnabled);
    startButton_->setToolTip(footer.startHelp);
    practiseButton_->setEnabled(footer.practiseEnabled);
}

void ConnectView::applyColors() {
    const ColorScheme scheme = SchemePalette::schemeOf(palette());
    SchemePalette::fillWindowBackground(this);
    const QColor secondary = Theme::secondary().resolved(scheme);
    back_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(secondary.name()));
    back_->setIcon(symbolIcon(QStringLiteral("chevron.left"), 12.5, secondary, this));
    practiseButton_->setIcon(
        symbolIcon(QStringLiteral("person.wave.2"), 13, Theme::primary().resolved(scheme), this));
}

} // namespace velmo::app
