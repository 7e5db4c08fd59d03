/*
 * Builds the state that demo pictures are drawn from and frames views for them. The application
 * models made here share one preferences store, one database and one scheduler, so a preference
 * set for one view still holds for the next. buildModel() has to run before model(), pages() or
 * overlayStack() is used, because model_ and pages_ are empty until then. The framing methods
 * return a widget the caller owns and can pass to render().
 */
#include "Diagnostics/SnapshotStage.h"

#include "App/FileDialogSaveLocationChooser.h"
#include "App/SystemClipboard.h"
#include "Diagnostics/DemoData.h"
#include "Diagnostics/DesktopBackdrop.h"
#include "Diagnostics/SilentPermissionsBackend.h"
#include "Diagnostics/SnapshotEngineFactory.h"
#include "Diagnostics/Snapshots.h"
#include "Overlay/LiveOverlayPieces.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayRootView.h"
#include "Screens/Shell/ShellView.h"
#include "Services/UnavailableKeyGrabber.h"

#include <Account/MemoryAuthSessionStore.h>
#include <QHBoxLayout>
#include <Runtime/SystemClock.h>
#include <Speech/Platform/PocketSphinxRecognizer.h>

namespace velmo::app {

// settings_ is constructed over store_, and makeModel() gives the same store to the permissions.
// The device list is always empty, so the machine's real microphones stay out of the pictures.
SnapshotStage::SnapshotStage(const QDir& folder, std::shared_ptr<core::Database> database)
    : folder_(folder), store_(std::make_shared<core::InMemoryStore>()), settings_(store_),
      database_(std::move(database)), recognizer_(std::make_shared<core::PocketSphinxRecognizer>()),
      devices_([] { return std::vector<core::AudioInputDevice>(); }) {
    settings_.setHasCompletedOnboarding(true);
}

SnapshotStage::~SnapshotStage() {
    // The pages were built over *model_, so they go first. Resetting both here ends them while
    // previewAudio_, the scheduler and the settings still exist.
    pages_.reset();
    model_.reset();
}

const core::Clock& SnapshotStage::clock() const {
    return core::SystemClock::shared();
}

// `account` is null for a model without an account; it is passed on as a raw pointer, so ownership
// stays with the caller. The meeting monitor's source answers an empty optional, which means no
// reading at all rather than a list without processes.
std::unique_ptr<AppModel> SnapshotStage::makeModel(AccountModel* account) {
    auto model = std::make_unique<AppModel>(AppModelServices{
        .settings = settings_,
        .database = database_,
        .config = core::AppConfig(),
        .account = account,
        .directKey = std::nullopt,
        .engines = std::make_shared<SnapshotEngineFactory>(scheduler_),
        .speechPlayer = nullptr,
        .systemVoice = nullptr,
        .saveLocations = std::make_shared<FileDialogSaveLocationChooser>(),
        .clipboard = std::make_shared<SystemClipboard>(),
        .speechRecognizer = recognizer_,
        .permissions = std::make_unique<Permissions>(std::make_unique<SilentPermissionsBackend>(), store_,
                                                     scheduler_, DesktopSession::x11),
        .hotkeys = std::make_unique<HotkeyManager>(std::make_unique<UnavailableKeyGrabber>()),
        .meetingMonitor = std::make_unique<MeetingMonitor>(
            [] { return std::optional<std::vector<core::AudioInputProcess>>(); }, scheduler_),
        .clock = clock(),
        .scheduler = scheduler_,
    });
    return model;
}

void SnapshotStage::buildModel() {
    model_ = makeModel(nullptr);
    pages_ = makePages(*model_);
}

std::unique_ptr<ApplicationPages> SnapshotStage::makePages(AppModel& model) {
    return std::make_unique<ApplicationPages>(
        model, scheduler_,
        ApplicationPages::Environment{
            .previewAudio = previewAudio_,
            .startLive =
                [](const QString&, bool, const std::optional<core::PracticeSetup>&,
                   std::function<void()> done) {
                    // `done` may be an empty function, and calling one of those throws. Otherwise
                    // it is called at once, although no session was started.
                    if (done) {
                        done();
                    }
                },
            .inputDevices = [] { return std::vector<core::AudioInputDevice>(); },
            .trayAvailable = true,
            .quit = [] {},
        });
}

std::unique_ptr<AccountModel> SnapshotStage::makeAccount(std::optional<core::AuthSession> stored) {
    return std::make_unique<AccountModel>(
        DemoData::endpoints(), std::make_shared<core::MemoryAuthSessionStore>(std::move(stored), scheduler_),
        scheduler_, clock());
}

// The language list is read through a raw pointer whenever it is asked for, so model_ must outlive
// the returned widget. The layout makes the root view a child of the backdrop, which then deletes
// it.
std::unique_ptr<QWidget> SnapshotStage::overlayStack(core::LiveSession& live) {
    auto backdrop = std::make_unique<DesktopBackdrop>();
    auto* context = new OverlayContext(
        settings_, {.languages = [model = model_.get()] { return model->languages(); }}, backdrop.get());
    const OverlayPieces pieces = LiveOverlayPieces(live, devices_)(*context);
    auto* layout = new QHBoxLayout(backdrop.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OverlayRootView(live, *context, pieces));
    return backdrop;
}

// The route of `model` and the theme in settings_ keep these values after the picture; a later
// scene that needs others has to set them.
std::unique_ptr<QWidget> SnapshotStage::shell(AppModel& model, ApplicationPages& pages, AppRoute route,
                                              ColorScheme scheme) {
    model.setRoute(std::move(route));
    settings_.setAppTheme(scheme == ColorScheme::dark ? core::ThemeChoice::dark : core::ThemeChoice::light);
    return std::make_unique<ShellView>(model, settings_, pages, [scheme] { return scheme; });
}

std::unique_ptr<QWidget> SnapshotStage::overWindowBackground(QWidget* view) {
    auto background = std::make_unique<QWidget>();
    // The scheme's palette gives the window background.
    background->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(background.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view takes the whole row up to its widest; the stretches centre what is left.
    layout->addStretch(0);
    // Stretch 1 against 0 lets the view grow first. In a row 1000 wide, a view limited to 800
    // leaves 200, which the stretches split into 100 on each side.
    layout->addWidget(view, 1);
    layout->addStretch(0);
    return background;
}

std::unique_ptr<QWidget> SnapshotStage::overDesktop(QWidget* view, int inset) {
    auto backdrop = std::make_unique<DesktopBackdrop>();
    auto* layout = new QHBoxLayout(backdrop.get());
    layout->setContentsMargins(inset, inset, inset, inset);
    // With an alignment the layout keeps the view to its size hint instead of filling the cell, so
    // in a larger picture the distance to the edge exceeds `inset`.
    layout->addWidget(view, 0, Qt::AlignCenter);
    return backdrop;
}

core::Expected<void, SnapshotError> SnapshotStage::render(std::unique_ptr<QWidget> view, QSize size,
                                                          ColorScheme scheme, const QString& name) {
    auto rendered = Snapshots::render(std::move(view), size, scheme, name, folder_);
    if (rendered) {
        // Only a written picture is named, so after a failure names() still lists the files
        // finished before it, in order.
        names_.append(name);
    }
    return rendered;
}

} // namespace velmo::app
