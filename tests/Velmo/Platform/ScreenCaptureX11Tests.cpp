/*
 * Captures a real X11 screen holding a foreign window and the application's own windows, and
 * checks that the own ones are missing from the result and are back afterwards. The fixture shows
 * the windows, waits until they are drawn and focused, and records their positions. OwnWindows is
 * shared by the services under test, and through it they learn which windows to leave out. The
 * text read from the capture serves as evidence, so each window carries words of its own.
 */
#include "Platform/OwnWindows.h"
#include "Platform/ScreenCaptureService.h"
#include "Runtime/EventLoopScheduler.h"
#include "Services/DisplayNumbers.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velmo::app {
namespace {

// A window that fills itself with one colour and draws lines of large text.
class TextWindow final : public QWidget {
public:
    TextWindow(QColor background, QStringList lines, Qt::WindowFlags flags = {})
        : QWidget(nullptr, flags), background_(background), lines_(std::move(lines)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The fill covers the whole window, and isOnScreen relies on finding this exact colour
        // near the top right corner.
        painter.fillRect(rect(), background_);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(34);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Baselines start at 70 and step by 80, so the text stays clear of the top rows and
        // consecutive lines are far enough apart to be recognized as separate rows.
        int y = 70;
        for (const QString& line : lines_) {
            painter.drawText(40, y, line);
            y += 80;
        }
    }

public:
    QColor background() const { return background_; }

private:
    QColor background_;
    QStringList lines_;
};

class ScreenCaptureX11Test : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body, so the tests never see the window pointers
        // while they are null.
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "needs an X server (DISPLAY)";
        }
        other = std::make_unique<TextWindow>(Qt::white,
                                             QStringList{QStringLiteral("Interview questions for today"),
                                                         QStringLiteral("Describe a difficult project")});
        other->setWindowTitle(QStringLiteral("Shared document"));
        other->setGeometry(120, 120, 900, 260);
        // Our overlay: frameless, above everything, not managed.
        overlay = std::make_unique<TextWindow>(
            QColor(255, 240, 170), QStringList{QStringLiteral("Suggested answer from the overlay")},
            Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool);
        overlay->setGeometry(120, 560, 900, 140);
        // Our main window, managed: its frame shows our title.
        mainWindow = std::make_unique<TextWindow>(QColor(190, 230, 255),
                                                  QStringList{QStringLiteral("Private notes of the user")});
        mainWindow->setWindowTitle(QStringLiteral("Confidential main window"));
        mainWindow->setGeometry(1100, 300, 700, 200);
        // Ours too, but not shown: a capture must not show it.
        prompt = std::make_unique<TextWindow>(Qt::white, QStringList{QStringLiteral("Meeting prompt")});
        prompt->setGeometry(1100, 700, 500, 120);

        other->show();
        overlay->show();
        mainWindow->show();
        mainWindow->activateWindow();
        // The tests later expect the focus to return to this window, so it must really have it
        // before a capture starts.
        ASSERT_TRUE(
            test::waitUntil([&] { return QGuiApplication::focusWindow() == mainWindow->windowHandle(); }));
        ASSERT_TRUE(test::waitUntil([&] { return isOnScreen(*overlay) && isOnScreen(*mainWindow); }));
        // Taken only once the windows are on screen, because a window manager may place the
        // managed window elsewhere than asked.
        overlayPosition = overlay->geometry();
        mainPosition = mainWindow->geometry();

        // A function instead of a fixed list, so the handles are looked up when it is called. The
        // prompt was never shown and has no native window yet, so windowHandle() gives null for it
        // and the list holds a null entry.
        ownWindows = std::make_shared<OwnWindows>([this] {
            return QList<QWindow*>{overlay->windowHandle(), mainWindow->windowHandle(),
                                   prompt->windowHandle()};
        });
    }

    // The window's colour shows on the screen itself, so the compositor has drawn it.
    static bool isOnScreen(const TextWindow& window) {
        if (!window.isVisible()) {
            return false;
        }
        // Window 0 stands for the whole screen, so this sees what is really displayed, including
        // anything that covers the window.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // Samples 10 pixels in from the top right corner, above the first line of text: (890, 10)
        // in a window 900 wide. Using the global position as a pixel index assumes a primary
        // screen at the origin and a scale factor of 1.
        return screen.pixelColor(window.mapToGlobal(QPoint(window.width() - 10, 10))) == window.background();
    }

    core::ScreenCapturing::Result captureOnce(ScreenCaptureService& service) {
        // Stays empty until the callback runs, which tells a missing report from a reported error.
        // It is declared before the handle and so outlives it.
        std::optional<core::ScreenCapturing::Result> result;
        core::Timer handle = service.capture([&](core::ScreenCapturing::Result r) { result = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 60000));
        // If no report came, a made-up error is returned, so callers fail on their own hasValue
        // check instead of reading an empty optional.
        return result ? std::move(*result)
                      : core::Unexpected{core::ScreenCaptureError::failed(QStringLiteral("no report"))};
    }

    core::EventLoopScheduler mainThread;
    std::unique_ptr<TextWindow> other;
    std::unique_ptr<TextWindow> overlay;
    std::unique_ptr<TextWindow> mainWindow;
    std::unique_ptr<TextWindow> prompt;
    QRect overlayPosition;
    QRect mainPosition;
    // Declared last and so released first, while the windows its function reads still exist.
    std::shared_ptr<OwnWindows> ownWindows;
};

TEST_F(ScreenCaptureX11Test, CapturesTheScreenWithoutOurWindowsAndRestoresThem) {
    ScreenCaptureService service(
        mainThread, [] { return DisplayNumbers::of(*QGuiApplication::primaryScreen()); }, ownWindows);

    const auto result = captureOnce(service);

    ASSERT_TRUE(result.hasValue()) << result.error().description().toStdString();
    const QString& text = result->recognizedText;
    // The newline is part of the check: the foreign window's two lines must come out as
    // neighbouring rows with nothing of ours between them.
    EXPECT_TRUE(text.contains(QStringLiteral("Interview questions for today\nDescribe a difficult project")))
        << text.toStdString();
    // "Confidential" appears only in the main window's title, so it also checks that the frame
    // drawn by the window manager is gone. "Meeting prompt" would show if the capture had brought
    // up the hidden window.
    for (const char* ours : {"overlay", "Suggested", "Private", "Confidential", "Meeting prompt"}) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(ours))) << ours << " in: " << text.toStdString();
    }
    ASSERT_TRUE(result->image);
    // These sizes assume a screen of 1920 by 1080. The image keeps that size, while the JPEG is
    // fitted to a longest edge of 1600: 1080 × 1600 / 1920 = 900.
    EXPECT_EQ(result->image->size(), QSize(1920, 1080));
    EXPECT_EQ(QImage::fromData(result->jpeg, "JPEG").size(), QSize(1600, 900));

    // Back as they were: shown where they were, the focus where it was, the hidden one hidden.
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(overlay->geometry(), overlayPosition);
    // Focus and drawing come back through the X server after the result is delivered, so both are
    // waited for. The managed window's position is compared only after that.
    EXPECT_TRUE(
        test::waitUntil([&] { return QGuiApplication::focusWindow() == mainWindow->windowHandle(); }));
    EXPECT_TRUE(test::waitUntil([&] { return isOnScreen(*overlay) && isOnScreen(*mainWindow); }));
    EXPECT_EQ(mainWindow->geometry(), mainPosition);
}

TEST_F(ScreenCaptureX11Test, OverlappingCapturesBothLeaveOurWindowsOutAndRestoreThemOnce) {
    // Two services with one shared OwnWindows: hiding has to be tracked across both, since neither
    // service knows of the other.
    ScreenCaptureService first(mainThread, {}, ownWindows);
    ScreenCaptureService second(mainThread, {}, ownWindows);
    std::optional<core::ScreenCapturing::Result> a;
    std::optional<core::ScreenCapturing::Result> b;
    core::Timer handleA = first.capture([&](core::ScreenCapturing::Result r) { a = std::move(r); });
    // Starts before the event loop has run again, so the first capture is still under way.
    core::Timer handleB = second.capture([&](core::ScreenCapturing::Result r) { b = std::move(r); });
    ASSERT_TRUE(test::waitUntil([&] { return a && b; }, 60000));
    for (const auto* result : {&*a, &*b}) {
        ASSERT_TRUE(result->hasValue());
        // If the capture that finished first had brought the windows back too early, the overlay's
        // text could turn up in the other result.
        EXPECT_FALSE((*result)->recognizedText.contains(QStringLiteral("overlay")));
        EXPECT_TRUE((*result)->recognizedText.contains(QStringLiteral("Describe a difficult project")));
    }
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(mainWindow->isVisible());
    // No hiding may be left over once both captures are done, or the windows would stay marked as
    // hidden.
    EXPECT_FALSE(ownWindows->hidesAny());
}

} // namespace
} // namespace velmo::app
