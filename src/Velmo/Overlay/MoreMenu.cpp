/*
 * Builds the settings menu from the current values and routes choices back to the overlay context
 * or the live session. fill() writes two sections, mostly through three helpers: toggle() for
 * checkable entries, command() for plain ones and choices() for exclusive lists. Because the menu
 * is built afresh for each opening, titles, checks and enabled states are computed while filling,
 * and the handlers only pass on the change.
 */
#include "Overlay/MoreMenu.h"

#include "Components/ScreenShareHiding.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Settings/AppSettings.h"
#include "Settings/OverlayTuning.h"
#include "Text/LanguageName.h"

#include <QActionGroup>
#include <QMenu>
#include <cmath>

namespace velmo::app {

namespace {

// Zoom is a floating-point value that may miss its limit by a rounding error. A zoom within this
// distance of a limit counts as being at it, which disables the entry for going further.
constexpr double zoomTolerance = 1e-9;

// Turns an enum value into a position in a title list. The handlers cast the position back, so
// each list of titles must follow the enum's numbering, starting at 0.
template <typename Enum> qsizetype indexOf(Enum value) {
    return qsizetype(value);
}

} // namespace

MoreMenu::MoreMenu(core::LiveSession& live, OverlayContext& context, QWidget* parent)
    : MenuButton(QStringLiteral("ellipsis"), 13, QSizeF(16, buttonHeight), parent), live_(live),
      context_(context), settings_(context.settings()) {
    setHelp(QStringLiteral("More"));
    setAccessibleName(QStringLiteral("More options"));
}

QAction* MoreMenu::toggle(QMenu& menu, const QString& title, bool isOn, std::function<void(bool)> change) {
    QAction* action = menu.addAction(title);
    action->setCheckable(true);
    action->setChecked(isOn);
    // triggered is sent when the user activates the entry, not by setChecked(), so building the
    // menu changes no setting.
    connect(action, &QAction::triggered, this,
            [change = std::move(change)](bool checked) { change(checked); });
    return action;
}

QAction* MoreMenu::command(QMenu& menu, const QString& title, std::function<void()> choose) {
    QAction* action = menu.addAction(title);
    connect(action, &QAction::triggered, this, [choose = std::move(choose)] { choose(); });
    return action;
}

// Each entry is a toggle whose checked state is ignored, because only its position counts: picking
// the third title calls choose(2). The group unchecks the previous entry. A `current` outside the
// list leaves all entries unchecked.
void MoreMenu::choices(QMenu& menu, const QStringList& titles, qsizetype current,
                       std::function<void(qsizetype)> choose) {
    auto* group = new QActionGroup(&menu);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QAction* action = toggle(menu, titles[i], i == current, [choose, i](bool) { choose(i); });
        group->addAction(action);
    }
}

void MoreMenu::fill(QMenu& menu) {
    menu.addSection(QStringLiteral("Session"));
    fillSession(menu);
    menu.addSection(QStringLiteral("App"));
    fillApp(menu);
}

void MoreMenu::fillSession(QMenu& menu) {
    QMenu* size = menu.addMenu(QStringLiteral("Answer text size"));
    choices(*size,
            {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large"),
             QStringLiteral("Extra large")},
            qsizetype(settings_.fontSizeIndex()),
            [this](qsizetype index) { context_.chooseFontSize(index); });

    QMenu* theme = menu.addMenu(QStringLiteral("Theme"));
    choices(*theme, {QStringLiteral("Auto"), QStringLiteral("Light"), QStringLiteral("Dark")},
            indexOf(settings_.overlayTheme()),
            [this](qsizetype index) { context_.chooseTheme(core::ThemeChoice(index)); });

    // Read once for the title and for both limits: at 100 "More opaque" is disabled and at 20
    // "More transparent" is, while 99 and 21 still allow a step in either direction.
    const qint64 opacity = settings_.overlayOpacity();
    QMenu* opacityMenu = menu.addMenu(QStringLiteral("Overlay opacity \u00B7 %1%").arg(opacity));
    command(*opacityMenu, QStringLiteral("More opaque"), [this] {
        context_.adjustOpacity(1);
    })->setEnabled(opacity <= 99);
    command(*opacityMenu, QStringLiteral("More transparent"), [this] {
        context_.adjustOpacity(-1);
    })->setEnabled(opacity >= 21);
    command(*opacityMenu, QStringLiteral("Reset to %1%").arg(core::OverlayTuning::defaultOpacity),
            [this] { context_.resetOpacity(); });

    // A language without a known English name appears in the title under its identifier.
    const QString language = live_.state().session().languageIdentifier;
    QMenu* languages = menu.addMenu(QStringLiteral("Language \u00B7 ") +
                                    core::text::englishLanguageName(language).value_or(language));
    auto* languageGroup = new QActionGroup(languages);
    for (const LanguageOption& option : context_.languages()) {
        const QString title =
            option.isInstalled ? option.name : option.name + QStringLiteral(" (downloads on first use)");
        // Built here rather than with choices(), as the handler needs the option's id and not its
        // position. The id is copied because the loop's reference does not outlast the filling.
        QAction* action = toggle(*languages, title, option.id == language,
                                 [this, id = option.id](bool) { live_.setLanguage(id); });
        languageGroup->addAction(action);
    }

    // The session's call takes no value, so the new checked state is dropped here, whereas the
    // transcript entry below passes it on.
    toggle(menu, QStringLiteral("Auto Answer"), settings_.autoAnswer(),
           [this](bool) { live_.toggleAutoAnswer(); });
    toggle(menu, QStringLiteral("Show transcript"), settings_.isTranscriptVisible(),
           [this](bool visible) { context_.showTranscript(visible); });
    fillAnswerPreferences(*menu.addMenu(QStringLiteral("Answer preferences")));
}

void MoreMenu::fillAnswerPreferences(QMenu& menu) {
    const core::Session& session = live_.state().session();
    choices(
        *menu.addMenu(QStringLiteral("Format")),
        {QStringLiteral("Bullet points"), QStringLiteral("Script + bullets"), QStringLiteral("Full script")},
        indexOf(session.answerFormat), [this](qsizetype index) {
            // The change is made on the record passed to the function; the `session` reference
            // above only supplies the values to show as checked. Picking "Script + bullets", at
            // index 1, stores AnswerFormat(1).
            live_.updateSession([index](core::Session& s) { s.answerFormat = core::AnswerFormat(index); });
        });
    choices(*menu.addMenu(QStringLiteral("Length")),
            {QStringLiteral("Brief"), QStringLiteral("Balanced"), QStringLiteral("Detailed")},
            indexOf(session.answerLength), [this](qsizetype index) {
                live_.updateSession(
                    [index](core::Session& s) { s.answerLength = core::AnswerLength(index); });
            });
    choices(*menu.addMenu(QStringLiteral("Tone")),
            {QStringLiteral("Formal"), QStringLiteral("Casual"), QStringLiteral("Simple")},
            indexOf(session.answerTone), [this](qsizetype index) {
                live_.updateSession([index](core::Session& s) { s.answerTone = core::AnswerTone(index); });
            });
    toggle(menu, QStringLiteral("Use STAR for experience questions"), session.useSTAR,
           [this](bool on) { live_.updateSession([on](core::Session& s) { s.useSTAR = on; }); });
}

void MoreMenu::fillApp(QMenu& menu) {
    command(menu, QStringLiteral("Open TalkZaffo window"), [this] { context_.openMainWindow(); });
    // The entry is left out when there is no second screen; the count is read anew at each
    // filling.
    if (context_.screenCount() >= 2) {
        command(menu, QStringLiteral("Move to next screen"), [this] { context_.moveToNextScreen(); });
    }
    // Nothing on X11 keeps a window out of a capture: the entry shows the kept preference only.
    QAction* hide = menu.addAction(QStringLiteral("Hide from screen sharing"));
    hide->setCheckable(true);
    hide->setChecked(settings_.hideFromScreenShare());
    hide->setEnabled(false);
    hide->setToolTip(screenShareHidingUnavailable);

    const double zoom = settings_.zoom();
    // Rounded rather than cut off: 1.15 * 100 comes out just under 115 in floating point, and a
    // plain cast would show 114.
    QMenu* zoomMenu = menu.addMenu(QStringLiteral("Zoom \u00B7 %1%").arg(std::lround(zoom * 100)));
    command(*zoomMenu, QStringLiteral("Zoom in"), [this] {
        context_.adjustZoom(1);
    })->setEnabled(zoom < core::OverlayTuning::zoomRange.upperBound - zoomTolerance);
    command(*zoomMenu, QStringLiteral("Zoom out"), [this] {
        context_.adjustZoom(-1);
    })->setEnabled(zoom > core::OverlayTuning::zoomRange.lowerBound + zoomTolerance);
    command(*zoomMenu, QStringLiteral("Actual size"), [this] { context_.resetZoom(); });

    toggle(menu, QStringLiteral("Global shortcuts"), settings_.globalShortcutsEnabled(),
           [this](bool on) { context_.enableGlobalShortcuts(on); });
}

} // namespace velmo::app
