/*
 * Runs the meeting prompt on a virtual clock, so its thirty-second life is tested by advancing
 * time instead of waiting. The callbacks given with a prompt only count, except in the first test,
 * where the dismissal also closes the prompt. The controller's panel is then inspected as an
 * ordinary widget, and the view is rendered once more on its own without controller or clock.
 */
#include "App/MeetingPromptController.h"
#include "App/MeetingPromptView.h"
#include "Components/SchemePalette.h"
#include "Velmo/Support/WidgetImage.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using app::MeetingPromptController;

// Gives null when no button has exactly this text, and the callers click the result unchecked, so
// a changed label must be changed in the tests too.
QPushButton* button(QWidget* panel, const QString& text) {
    for (auto* candidate : panel->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

class MeetingPromptTest : public ::testing::Test {
protected:
    // Keeps a reference to `dismissed`, so the caller's counter must live for as long as the clock
    // may still fire this prompt. Unlike the application's, this dismissal leaves the prompt open.
    void show(const QString& app, int& dismissed) {
        prompt.show(
            app, false, [this] { ++started; }, [&dismissed] { ++dismissed; });
    }

    // Must stay above `prompt`, which is constructed with it and, being declared later, is
    // destroyed first.
    VirtualTime time;
    MeetingPromptController prompt{time};
    int started = 0;
};

TEST_F(MeetingPromptTest, closesItselfAfterThirtySecondsUnlessClosedFirst) {
    int dismissed = 0;
    // As the application does: the dismissal closes the prompt from inside its own timer.
    prompt.show(
        QStringLiteral("Zoom"), false, [] {},
        [&] {
            ++dismissed;
            prompt.close();
        });
    ASSERT_NE(prompt.panel(), nullptr);
    EXPECT_TRUE(prompt.panel()->isVisible());
    // The two steps stand on either side of the limit: 29.9 seconds is still open, 30.1 is past
    // it.
    time.advance(29.9);
    EXPECT_EQ(dismissed, 0);
    time.advance(0.2);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(prompt.panel(), nullptr);
    // A further minute shows that the timer fires once and does not repeat.
    time.advance(60);
    EXPECT_EQ(dismissed, 1);

    int closedEarly = 0;
    show(QStringLiteral("Zoom"), closedEarly);
    time.advance(10);
    prompt.close();
    EXPECT_EQ(prompt.panel(), nullptr);
    // 70 seconds after showing, well past the limit, the count is still zero: closing by hand
    // cancels the timer and does not count as a dismissal.
    time.advance(60);
    EXPECT_EQ(closedEarly, 0);
}

TEST_F(MeetingPromptTest, aReplacedPromptsTimerNeverFires) {
    int first = 0;
    int second = 0;
    show(QStringLiteral("Zoom"), first);
    QPointer<QWidget> firstPanel = prompt.panel();
    time.advance(20);
    show(QStringLiteral("Teams"), second);
    // No event loop runs here, so a panel released with deleteLater would linger. Delivering the
    // deferred deletions by hand lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstPanel.isNull()) << "one panel only";
    // The first prompt would now be 35 seconds old and due, while the second is only 15.
    time.advance(15);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // The second prompt reaches exactly 30 seconds, which already counts as expired.
    time.advance(15);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MeetingPromptTest, offersBothChoicesAtTheTopRightWithoutTakingFocus) {
    int dismissed = 0;
    show(QStringLiteral("Zoom"), dismissed);
    auto* panel = prompt.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 312);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    const auto available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right edge is left + width - 1 on both sides of the comparison, so the difference is
    // the plain 16 pixel margin.
    EXPECT_EQ(panel->geometry().right(), available.right() - 16);
    EXPECT_EQ(panel->geometry().top(), available.top() + 12);

    QStringList texts;
    for (const auto* label : panel->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Meeting started?")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Zoom is using your microphone.")));

    button(panel, QStringLiteral("Not now"))->click();
    EXPECT_EQ(dismissed, 1);
    // Uses the same panel pointer after "Not now" was clicked, which works because the counting
    // dismissal does not close the prompt.
    button(panel, QStringLiteral("Start session"))->click();
    EXPECT_EQ(started, 1);
}

TEST(MeetingPromptViewTest, rendersInBothSchemes) {
    for (const auto scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        app::MeetingPromptView view(
            QStringLiteral("Microsoft Teams"), [] {}, [] {});
        app::SchemePalette::apply(&view, scheme);
        view.adjustSize();
        const auto image = renderWidget(view);
        // The image is measured in device pixels: at a ratio of 2 the 312 wide view gives 624.
        EXPECT_EQ(image.width(), 312 * image.devicePixelRatio());
        if (const auto folder = qEnvironmentVariable("VELMO_RENDER_DIR"); !folder.isEmpty())
            image.save(folder + QStringLiteral("/meeting-prompt-%1.png")
                                    .arg(scheme == app::ColorScheme::dark ? u"dark" : u"light"));
    }
}

} // namespace
} // namespace velmo::test
