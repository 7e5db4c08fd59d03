/*
 * Builds a column of navigation controls and keeps it in step with the application model and the
 * settings. Clicks go out to the model, as a new session or a route, and do not touch the
 * selection themselves; signals come back to three update methods that redraw the selected row,
 * the live card and the engine line. The constructor connects those signals and then calls each
 * update method once to fill in the first state. The live card comes and goes with the session, so
 * its place in the layout is remembered as an index.
 */
#include "Screens/Shell/Sidebar.h"

#include "Components/BrandMark.h"
#include "Components/Metrics.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/ScreenShareHiding.h"
#include "Components/StatusDot.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Components/Wordmark.h"
#include "Model/AppModel.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Screens/Shell/EngineLine.h"
#include "Screens/Shell/LiveCard.h"
#include "Screens/Shell/SidebarItem.h"

#include <AI/AnswerEngine.h>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <Settings/AppSettings.h>

namespace velmo::app {

namespace {

// The under-page colour of the desktop's controls, drawn at half strength.
const Color underPage = Color::fromRgb(0xD9D9D9, 0x1C1C1E).withOpacity(0.5);

} // namespace

Sidebar::Sidebar(AppModel& model, core::AppSettings& settings, QWidget* parent)
    : QWidget(parent), model_(model), settings_(settings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(4);

    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(6, 14, 6, 12);
    brand->setSpacing(9);
    brand->addWidget(new BrandMark(28, this), 0, Qt::AlignVCenter);
    brand->addWidget(new Wordmark(17, this), 0, Qt::AlignVCenter);
    brand->addStretch();
    column->addLayout(brand);

    auto* newSession = new ProminentButton(QStringLiteral("New session"), Theme::accent(),
                                           ProminentButton::Size::large, this);
    newSession->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    newSession_ = newSession;
    column->addWidget(newSession_);
    column->addSpacing(10);
    // Connected through the local pointer because newSession_ is held as a plain QWidget, which
    // has no clicked signal.
    connect(newSession, &QPushButton::clicked, this,
            [this] { model_.beginNewSession(core::SessionKind::interview, QString()); });

    sessions_ = new SidebarItem(QStringLiteral("Sessions"), QStringLiteral("rectangle.stack"), this);
    backgrounds_ = new SidebarItem(QStringLiteral("Saved backgrounds"), QStringLiteral("doc.text"), this);
    settingsItem_ = new SidebarItem(QStringLiteral("Settings"), QStringLiteral("gearshape"), this);
    for (SidebarItem* item : {sessions_, backgrounds_, settingsItem_}) {
        column->addWidget(item);
    }
    // These handlers change the route alone; the highlight follows when the navigator reports
    // routeChanged, so a route set elsewhere marks the right row too.
    connect(sessions_, &QAbstractButton::clicked, this, [this] { model_.setRoute(route::Sessions{}); });
    connect(backgrounds_, &QAbstractButton::clicked, this, [this] { model_.setRoute(route::Backgrounds{}); });
    connect(settingsItem_, &QAbstractButton::clicked, this, [this] { model_.setRoute(route::Settings{}); });

    column->addStretch(1);
    // Taken after the stretch and before the footer is added, so a card inserted here lands
    // between them. The brand, the button, the spacing, the three items and the stretch make 7
    // entries, so the index is 7 and the footer moves to 8 while a card is present.
    liveCardIndex_ = column->count();

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(4, 8, 4, 0);
    footer->setSpacing(6);
    // Only shows the preference: nothing on X11 can honour it.
    auto* privacyLine = new QWidget(this);
    privacyLine->setToolTip(screenShareHidingUnavailable);
    auto* privacyRow = new QHBoxLayout(privacyLine);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->setSpacing(6);
    auto* privacyLabel =
        new TextLabel(QStringLiteral("Hide from screen sharing"), 11.5, QFont::Normal, privacyLine);
    privacyLabel->setTone(TextLabel::Tone::secondary);
    privacyLabel->setWordWrap(true);
    privacy_ = new ToggleSwitch(QStringLiteral("Hide from screen sharing"), privacyLine);
    // Disabled, so a click cannot change it; its state is read from the settings here and later
    // follows hideFromScreenShareChanged.
    privacy_->setEnabled(false);
    privacy_->setToolTip(screenShareHidingUnavailable);
    privacy_->setChecked(settings_.hideFromScreenShare());
    privacyRow->addWidget(privacyLabel, 1, Qt::AlignVCenter);
    privacyRow->addWidget(privacy_, 0, Qt::AlignVCenter);
    footer->addWidget(privacyLine);

    engineLine_ = new QWidget(this);
    auto* engineRow = new QHBoxLayout(engineLine_);
    engineRow->setContentsMargins(0, 0, 0, 0);
    engineRow->setSpacing(6);
    engineDot_ = new StatusDot(Theme::secondary(), false, engineLine_);
    engineText_ = new TextLabel(QString(), 11, QFont::Normal, engineLine_);
    engineText_->setTone(TextLabel::Tone::secondary);
    engineRow->addWidget(engineDot_, 0, Qt::AlignVCenter);
    engineRow->addWidget(engineText_, 1);
    footer->addWidget(engineLine_);
    column->addLayout(footer);

    connect(&model_.navigator(), &Navigator::routeChanged, this, &Sidebar::updateSelection);
    connect(&model_, &AppModel::liveChanged, this, &Sidebar::updateLiveCard);
    connect(&model_.engines(), &EngineSelector::engineStatusChanged, this, &Sidebar::updateEngineLine);
    connect(&model_, &AppModel::accountChanged, this, &Sidebar::updateEngineLine);
    // The preferences that the engine's name comes from.
    connect(&settings_, &core::AppSettings::engineChanged, this, &Sidebar::updateEngineLine);
    connect(&settings_, &core::AppSettings::serverBaseURLChanged, this, &Sidebar::updateEngineLine);
    connect(&settings_, &core::AppSettings::serverModelChanged, this, &Sidebar::updateEngineLine);
    connect(&settings_, &core::AppSettings::openRouterModelChanged, this, &Sidebar::updateEngineLine);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, privacy_, &ToggleSwitch::setChecked);
    updateSelection();
    updateLiveCard();
    updateEngineLine();
}

QString Sidebar::engineHelp() const {
    return engineLine_->toolTip();
}

void Sidebar::updateSelection() {
    const AppRoute& route = model_.route();
    backgrounds_->setSelected(std::holds_alternative<route::Backgrounds>(route));
    settingsItem_->setSelected(std::holds_alternative<route::Settings>(route));
    // Worked out last from the other two rows, so a route that is neither Backgrounds nor Settings
    // marks Sessions.
    sessions_->setSelected(!backgrounds_->isSelected() && !settingsItem_->isSelected());
}

void Sidebar::updateLiveCard() {
    // The card's own End button may have ended the session: it goes once its click is done.
    if (liveCard_) {
        // Hidden and taken out of the layout at once, because deleteLater leaves the widget alive
        // until the event loop gets to it and it would otherwise show beside a new card. Clearing
        // the pointer makes liveCard() answer none when no session follows.
        liveCard_->hide();
        layout()->removeWidget(liveCard_);
        liveCard_->deleteLater();
        liveCard_ = nullptr;
    }
    if (core::LiveSession* live = model_.live()) {
        liveCard_ = new LiveCard(model_, *live, this);
        connect(liveCard_, &LiveCard::endRequested, this, &Sidebar::endLiveRequested);
        // The cast holds because the constructor installs a QVBoxLayout on this widget;
        // insertWidget is not part of QLayout.
        static_cast<QVBoxLayout*>(layout())->insertWidget(liveCardIndex_, liveCard_);
    }
}

void Sidebar::updateEngineLine() {
    // The engine is made here just to ask its name, again on each change of status, account or
    // engine preference.
    const EngineLine line = EngineLine::of(model_.engineStatus(), settings_.engine(),
                                           model_.makeEngine()->name(), ConnectTexts::serverInUse(settings_));
    engineDot_->setColor(line.dot);
    engineText_->setText(line.text);
    // The tooltip sits on the whole row, and engineHelp() reads it back from there.
    engineLine_->setToolTip(line.help);
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    // The under-page colour is half transparent, so the window background has to be painted first
    // for it to blend with.
    painter.fillRect(rect(), Theme::windowBackground().resolved(scheme));
    painter.fillRect(rect(), underPage.resolved(scheme));
}

} // namespace velmo::app
