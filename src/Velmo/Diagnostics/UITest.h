#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

namespace velmo::core {
class LiveSession;
}

namespace velmo::app {

class AppModel;

// The "--ui-test REPORT" mode: drives the running application — main window, overlay, global
// shortcuts, a live session and a practice interview against the engine the model makes — through
// a fixed script of checks, and writes a JSON report with pictures of the overlay beside it.
// Checks about keeping windows out of screen sharing have their X11 meaning: the preference is
// followed, the sharing state is reported as unsupported (-1) and nothing counts as excluded.
// Main thread; every wait keeps the main loop running.
class UITest {
public:
    using MainWindow = std::function<QWidget*()>;

    UITest(AppModel& model, QString reportPath, MainWindow mainWindow);

    // Runs the script and writes the report. The exit status for the process: 0 when every check
    // passed and the report was written, else 1 (a report that cannot be written is told on
    // standard error).
    int run();

    const nlohmann::json& results() const { return results_; }
    const QStringList& failures() const { return failures_; }

private:
    void check(const char* name, bool passed);
    // A check this platform cannot make: marked so in the report, neither passed nor failed.
    void notApplicable(const char* name);
    // Whether an early end lists the failures before it, or only its own.
    enum class EarlierFailures { listed, dropped };
    int endEarly(const char* error, const char* failure, EarlierFailures earlier);
    int write();

    bool mainWindowVisible() const;
    // Drags across the first line of the review's transcript and copies it with Ctrl+C.
    bool copiesATranscriptLine() const;
    int mainWindowSharingState() const;
    nlohmann::json overlayDiagnostics() const;
    bool anyShortcutRegistered() const;
    void waitWhileGenerating(double seconds, bool noteFirstText);
    bool writeOverlayPicture(const QString& name) const;
    // Opens the overlay toolbar's More menu and microphone menu in turn and checks that each shows
    // on the screen over the answer and transcript panels it drops across.
    void checkMenusOnTop();
    QString latestInterviewerLine() const;
    void speakAsUser(const QString& text);

    AppModel& model_;
    const QString reportPath_;
    const MainWindow mainWindow_;
    nlohmann::json results_ = nlohmann::json::object();
    QStringList failures_;
    double firstTextSeconds_ = -1;
};

} // namespace velmo::app
