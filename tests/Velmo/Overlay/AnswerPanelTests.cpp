/*
 * Drives a real answer panel inside a hidden-until-needed test window and checks its header
 * controls, paging, minimising, scrolling, resizing and streaming. The panel tests share a
 * session, settings, a controllable clock and an answer engine from the base fixture; the button
 * and height tests at TEST level need no session. A test changes the session or clicks a control,
 * lets the pending work run, and then reads the widgets. Sizes and positions are only meaningful
 * once layOut or image has settled the layout, while texts, names and enabled states are often
 * read straight away.
 */
#include "Components/AnswerContent.h"
#include "Components/CodeBlockView.h"
#include "Components/GlassButton.h"
#include "Components/IconButton.h"
#include "Components/MarkdownView.h"
#include "Components/ProgressSpinner.h"
#include "Components/SchemePalette.h"
#include "Components/ShortcutChip.h"
#include "Components/StatusDot.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "LivePanelFixture.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/AnswerPanelGeometry.h"
#include "Overlay/AnswerResizeGrip.h"
#include "Overlay/AutoAnswerButton.h"
#include "Support/SentInput.h"
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AIMessageKind;
using velmo::core::AIMessageStatus;
using velmo::core::AutoAnswerStatus;
using velmo::core::ScrollDirection;

namespace {

// A long answer: far taller than the panel's body.
QString longAnswer() {
    // The blank line between paragraphs makes them separate Markdown blocks. The scroll tests need
    // the height: they expect a scroll range above 1000 points at zoom 1.
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i) {
        paragraphs << QStringLiteral("Paragraph %1 of a long answer that goes on.").arg(i);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Holds one panel as a child of a window, so the window deletes whatever panel is left. Members of
// this class are destroyed before those of its base, so the panel is gone before the session and
// settings it refers to.
class AnswerPanelTest : public velmo::test::LivePanelFixture {
protected:
    // Can be called again in one test to try another zoom or anchor, provided the earlier panel
    // was deleted first. The dark scheme goes on the window before the panel is built as its
    // child. The session is not reset: a new panel starts from the answers that are already there.
    AnswerPanel& makePanel(bool anchoredAtTop = true) {
        SchemePalette::apply(&window_, ColorScheme::dark);
        window_.resize(1400, 1000);
        panel_ = new AnswerPanel(*live, context, anchoredAtTop, shortcuts(), &window_);
        window_.show();
        panel_->show();
        layOut();
        return *panel_;
    }
    // The panel at its own size, as the overlay places it.
    void layOut() {
        // One pass is not enough: resizing the panel can change the layout inside it and with that
        // the size hint, which then needs another turn of posted events.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            panel_->layout()->activate();
            panel_->resize(panel_->sizeHint());
        }
    }
    // Also used for its side effect alone: it settles the layout before geometry or scroll
    // positions are read.
    QImage image() {
        layOut();
        return velmo::test::renderWidget(*panel_);
    }
    // The control with this accessibility label, when it is shown.
    template <typename T = QWidget> T* shown(const QString& name) const {
        // Visibility is judged relative to the panel, so a control inside a hidden parent does not
        // count. Labels change with the state, so null can mean that the control is hidden or that
        // it now bears another label.
        for (T* widget : panel_->findChildren<T*>()) {
            if (widget->accessibleName() == name && widget->isVisibleTo(panel_)) {
                return widget;
            }
        }
        return nullptr;
    }
    GlassButton* button(const QString& name) const { return shown<GlassButton>(name); }
    // Looks for the visible text instead of the accessibility label, and returns null while the
    // button is hidden.
    GlassButton* newButton() const {
        for (GlassButton* widget : panel_->findChildren<GlassButton*>()) {
            if (widget->text() == QStringLiteral("New") && widget->isVisibleTo(panel_)) {
                return widget;
            }
        }
        return nullptr;
    }
    bool expanded() const { return panel_->body()->isVisibleTo(panel_); }
    int scrollOffset() const { return panel_->body()->verticalScrollBar()->value(); }

    // The moves are offsets from the press point, not steps: {1, 60, 150} ends 150 below the
    // start, not 211. The events go straight to the grip, so the start point need not lie on it.
    void drag(AnswerResizeGrip* grip, const std::vector<qreal>& moves) {
        const QPointF start(400, 300);
        const auto send = [grip](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
            // The local position is worked out anew for every event, because the grip itself may
            // move while the body is resized. The global position stays the reliable measure of
            // the drag.
            QMouseEvent event(type, grip->mapFromGlobal(global), global, Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(grip, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (const qreal dy : moves) {
            send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
        }
        // The release repeats the last offset, so it adds no movement of its own. Without moves it
        // ends where the press was.
        send(QEvent::MouseButtonRelease, start + QPointF(0, moves.empty() ? 0 : moves.back()), Qt::NoButton);
    }

    QWidget window_;
    // Owned by window_. A test may delete it early, which also takes it out of the window's
    // children, and must call makePanel before using it again.
    AnswerPanel* panel_ = nullptr;
};

// Goes from no answers to one and back, so the narrow form is checked both as the first state and
// as one the panel returns to after clearing.
TEST_F(AnswerPanelTest, WithoutAnswersItIsOnlyTheAutomaticAnswerButtonAtItsNaturalWidth) {
    AnswerPanel& panel = makePanel();
    const QImage empty = image();
    EXPECT_NE(shown(QStringLiteral("Auto Answer Off")), nullptr);
    for (const QString& name : {QStringLiteral("Previous answer"), QStringLiteral("Next answer"),
                                QStringLiteral("Another answer"), QStringLiteral("Minimize")}) {
        EXPECT_EQ(shown(name), nullptr) << name.toStdString();
    }
    EXPECT_FALSE(expanded());
    EXPECT_EQ(shown<AnswerResizeGrip>(QStringLiteral("Resize answer panel")), nullptr);
    EXPECT_EQ(panel.width(), panel.autoAnswerButton()->width() + 12);
    EXPECT_EQ(panel.height(), 36);
    // The glass lies behind it, corners rounded: the window shows through in the corner.
    const QColor window = window_.palette().color(QPalette::Window);
    EXPECT_TRUE(velmo::test::colorsNear(empty.pixelColor(0, 0), window, 1));
    // Two pixels below the middle of the top edge the colour must differ from the window, which
    // shows that the glass is really painted and the corner check does not pass on an empty image.
    EXPECT_FALSE(velmo::test::colorsNear(empty.pixelColor(panel.width() / 2, 2), window, 4));

    say(QStringLiteral("Why did you leave your last job?"));
    answer({QStringLiteral("I wanted to grow.")});
    layOut();
    // With an answer the width no longer follows the button but is a fixed 830, and the body opens
    // at 380.
    EXPECT_EQ(panel.width(), 830);
    EXPECT_TRUE(expanded());
    EXPECT_EQ(panel.body()->height(), 380);

    button(QStringLiteral("Clear answers (Ctrl+Alt+\u232B)"))->click();
    layOut();
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_EQ(shown(QStringLiteral("Previous answer")), nullptr);
    EXPECT_FALSE(expanded());
    EXPECT_EQ(panel.width(), panel.autoAnswerButton()->width() + 12);
}

// The header controls are looked up once and used throughout, so this also requires that paging
// updates them in place. The answer card is fetched again through the panel each time, as it may
// be replaced.
TEST_F(AnswerPanelTest, NavigationPagesThroughTheAnswers) {
    AnswerPanel& panel = makePanel();
    answer({QStringLiteral("First")});
    GlassButton* previous = button(QStringLiteral("Previous answer"));
    GlassButton* next = button(QStringLiteral("Next answer"));
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(shown(QStringLiteral("Answer 1 of 1")), nullptr);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(previous->toolTip().contains(QStringLiteral("Previous answer (Ctrl+Alt+\u2190)")), true);
    EXPECT_EQ(next->toolTip().contains(QStringLiteral("Next answer (Ctrl+Alt+\u2192)")), true);

    answer({QStringLiteral("Second")});
    answer({QStringLiteral("Third")});
    // Found by the label it has now; the same widget is read again later, when it says "1 / 3" and
    // "2 / 3".
    auto* counter = shown<TextLabel>(QStringLiteral("Answer 3 of 3"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(panel.content()->markdownView()->markdown(), QStringLiteral("Third"));

    previous->click();
    previous->click();
    EXPECT_EQ(live->state().currentIndex(), 0);
    EXPECT_EQ(counter->text(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(panel.content()->markdownView()->markdown(), QStringLiteral("First"));
    next->click();
    EXPECT_EQ(counter->text(), QStringLiteral("2 / 3"));

    // The chips show the keys: after the chevron going back, before it going forward.
    image();
    // Geometry inside a button is valid here only because image() has just laid the panel out.
    const auto chipAndSymbol = [](GlassButton* control) {
        return std::pair{control->findChild<ShortcutChip*>()->geometry(),
                         control->findChild<SymbolView*>()->geometry()};
    };
    const auto [previousChip, previousSymbol] = chipAndSymbol(previous);
    const auto [nextChip, nextSymbol] = chipAndSymbol(next);
    EXPECT_EQ(previous->findChild<ShortcutChip*>()->keys(), QStringLiteral("Ctrl+Alt+\u2190"));
    EXPECT_GT(previousChip.left(), previousSymbol.right());
    EXPECT_LT(nextChip.right(), nextSymbol.left());
}

// Compares "8 / 8" with "1 / 8": both have the same number of characters, so only the width of a
// digit could change the counter's size hint.
TEST_F(AnswerPanelTest, TheCountersDigitsTakeEqualWidthsInAFontWhoseDigitsDiffer) {
    // A family of proportional digits, where "1" is narrower than "8".
    const auto proportional = [] {
        for (const QString& family : QFontDatabase::families()) {
            QFont font(family);
            font.setPixelSize(12);
            const QFontMetricsF metrics(font);
            // The margin of half a pixel keeps mere rounding differences from counting as
            // proportional digits.
            if (metrics.horizontalAdvance(u'1') + 0.5 < metrics.horizontalAdvance(u'8')) {
                return std::optional<QString>(family);
            }
        }
        return std::optional<QString>();
    }();
    if (!proportional) {
        GTEST_SKIP() << "no installed font has proportional digits";
    }
    // Restores the application font however the test ends, including the early return of a failed
    // ASSERT, so later tests do not inherit it.
    struct FontGuard {
        QFont kept = QGuiApplication::font();
        ~FontGuard() { QGuiApplication::setFont(kept); }
    } guard;
    // Set before the panel is built, so that its labels are created with this font.
    QGuiApplication::setFont(QFont(*proportional));
    makePanel();
    for (int i = 0; i < 8; ++i) {
        answer({QStringLiteral("Answer %1").arg(i + 1)});
    }
    auto* counter = shown<TextLabel>(QStringLiteral("Answer 8 of 8"));
    ASSERT_NE(counter, nullptr);
    // Without this the width comparison would prove nothing: the label might be using another font
    // with equal digits.
    EXPECT_EQ(counter->font().family(), *proportional);
    const int widthAtEight = counter->sizeHint().width();
    // Seven steps back from the eighth answer lead to the first.
    for (int i = 0; i < 7; ++i) {
        live->showPreviousAnswer();
    }
    EXPECT_EQ(counter->text(), QStringLiteral("1 / 8"));
    EXPECT_EQ(counter->sizeHint().width(), widthAtEight);
}

TEST_F(AnswerPanelTest, NewJumpsToAnAutomaticAnswerThatArrivedWhileAnOlderWasRead) {
    makePanel();
    answer({QStringLiteral("First")});
    answer({QStringLiteral("Second")});
    live->toggleAutoAnswer();
    live->showPreviousAnswer();
    // Going back to an older answer is not enough for the button: the second answer was already on
    // show.
    EXPECT_EQ(newButton(), nullptr);
    say(QStringLiteral("How would you scale the payment service?"), 5);
    // Moving the clock on gives the automatic answer time to start, so the latest feed below
    // belongs to it and not to the two answers requested before.
    time.advance(0.9);
    engine->latestFeed().send(QStringLiteral("Shard it by merchant."));
    time.runPending();
    ASSERT_EQ(live->state().messages().size(), 3);
    ASSERT_TRUE(live->state().hasUnseenAnswer());
    layOut();
    GlassButton* latest = newButton();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->buttonStyle().kind(), GlassButtonStyle::Kind::accent);
    EXPECT_EQ(latest->height(), 24);
    EXPECT_EQ(latest->toolTip().contains(QStringLiteral("Jump to the newest answer")), true);
    latest->click();
    EXPECT_EQ(live->state().currentIndex(), 2);
    EXPECT_EQ(newButton(), nullptr);
}

// Puts one button through all the listed statuses in turn, so it also covers the switch from dot
// to spinner and back.
TEST(AutoAnswerButtonTest, EachStatusShowsItsIndicatorAndTextAtOneWidth) {
    const QColor live = Theme::live();
    const QColor secondary = Theme::secondary().resolved(ColorScheme::dark);
    // The spinner rows leave the dot colour empty, since the loop moves on before it is compared.
    const struct {
        AutoAnswerStatus status;
        const char* text;
        const char* help;
        bool spinner;
        QColor dot;
        bool pulsing;
    } cases[] = {
        {AutoAnswerStatus::off, "Auto Answer Off", "Turn on automatic answers", false,
         withOpacity(secondary, 0.4), false},
        {AutoAnswerStatus::waiting, "Auto Answer On", "Turn off automatic answers", false, live, true},
        {AutoAnswerStatus::checking, "Checking\u2026", "Turn off automatic answers", true, {}, false},
        {AutoAnswerStatus::questionDetected, "Question detected", "Turn off automatic answers", false, live,
         false},
        {AutoAnswerStatus::noQuestion, "No question", "Turn off automatic answers", false, secondary, false},
        {AutoAnswerStatus::generating, "Generating\u2026", "Turn off automatic answers", true, {}, false},
    };
    AutoAnswerButton button(AutoAnswerStatus::off);
    button.setAttribute(Qt::WA_TranslucentBackground);
    SchemePalette::apply(&button, ColorScheme::dark);
    // Taken from the first status and then required of the others, so a change of status does not
    // shift the rest of the header.
    std::optional<int> width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        button.setStatus(c.status);
        button.resize(button.sizeHint());
        const QImage image = velmo::test::renderWidget(button);
        EXPECT_EQ(button.accessibleName(), QString::fromUtf8(c.text));
        EXPECT_EQ(button.statusLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button.toolTip().contains(QString::fromUtf8(c.help)), true);
        EXPECT_EQ(button.height(), 26);
        if (!width) {
            width = button.width();
        }
        EXPECT_EQ(button.width(), *width);
        if (c.spinner) {
            EXPECT_NE(qobject_cast<ProgressSpinner*>(button.indicator()), nullptr);
            continue;
        }
        auto* dot = qobject_cast<StatusDot*>(button.indicator());
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->isPulsing(), c.pulsing);
        // The indicator's geometry is relative to the button's content, so the content's own
        // position is added to get a point in the rendered image.
        const QPoint centre = button.indicator()->geometry().center() + button.content()->pos();
        EXPECT_TRUE(velmo::test::colorsNear(image.pixelColor(centre), c.dot, 3))
            << testing::PrintToString(image.pixelColor(centre));
    }
}

TEST_F(AnswerPanelTest, TheAutomaticAnswerButtonFollowsAndSwitchesTheSession) {
    makePanel();
    GlassButton* automatic = button(QStringLiteral("Auto Answer Off"));
    ASSERT_NE(automatic, nullptr);
    automatic->click();
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    EXPECT_NE(button(QStringLiteral("Auto Answer On")), nullptr);
    // A plain statement also puts the session into checking; the test stops there and does not
    // wait for the verdict.
    say(QStringLiteral("We run everything on Kafka here."), 3);
    time.advance(0.9);
    ASSERT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    EXPECT_NE(button(QStringLiteral("Checking\u2026")), nullptr);
}

TEST_F(AnswerPanelTest, StopReplacesAnotherAnswerWhileGenerating) {
    AnswerPanel& panel = makePanel();
    say(QStringLiteral("Why did you leave your last job?"));
    // The false leaves the answer unfinished, so the session is still generating and there is
    // something to stop.
    answer({QStringLiteral("I wanted ")}, false);
    ASSERT_TRUE(live->state().isGenerating());
    GlassButton* stop = button(QStringLiteral("Stop generating"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    EXPECT_EQ(shown(QStringLiteral("Another answer")), nullptr);

    stop->click();
    time.runPending();
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(shown(QStringLiteral("Stop generating")), nullptr);
    GlassButton* another = button(QStringLiteral("Another answer"));
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(another->symbol(), QStringLiteral("arrow.triangle.2.circlepath"));
    EXPECT_EQ(another->toolTip().contains(QStringLiteral("Give me a different answer")), true);

    another->click();
    time.runPending();
    ASSERT_EQ(live->state().messages().size(), 2);
    EXPECT_EQ(live->state().messages().at(1).kind, AIMessageKind::followUp);
    // The panel moves to the new message at once. It has no text yet, so the card shows the
    // spinner.
    EXPECT_EQ(panel.content()->message().id, live->state().messages().at(1).id);
    EXPECT_NE(panel.content()->thinkingSpinner(), nullptr);
}

TEST_F(AnswerPanelTest, MinimisingLeavesTheHeaderAndANewAnswerExpandsAtItsTop) {
    AnswerPanel& panel = makePanel();
    answer({longAnswer()});
    image();
    // Scrolled away from the top first, or the offset of 0 at the end would hold without the panel
    // resetting it.
    panel.body()->verticalScrollBar()->setValue(400);
    IconButton* minimize = shown<IconButton>(QStringLiteral("Minimize"));
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(minimize->symbol(), QStringLiteral("chevron.up"));
    minimize->click();
    layOut();
    EXPECT_TRUE(panel.isMinimized());
    EXPECT_FALSE(expanded());
    EXPECT_EQ(shown<AnswerResizeGrip>(QStringLiteral("Resize answer panel")), nullptr);
    EXPECT_EQ(panel.width(), 830);
    // The same height as the panel without answers: only the header row is left, but at the full
    // width.
    EXPECT_EQ(panel.height(), 36);
    EXPECT_EQ(minimize->symbol(), QStringLiteral("chevron.down"));
    EXPECT_EQ(minimize->accessibleName(), QStringLiteral("Expand"));

    // The answer is still unfinished, so the panel must expand when it begins and not only when it
    // is complete.
    answer({QStringLiteral("A fresh answer")}, false);
    image();
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_TRUE(expanded());
    EXPECT_EQ(panel.content()->message().id, live->state().messages().last().id);
    EXPECT_EQ(scrollOffset(), 0);
    EXPECT_EQ(minimize->accessibleName(), QStringLiteral("Minimize"));
}

TEST_F(AnswerPanelTest, AnotherAnswerIsShownFromItsTopAndStreamingKeepsTheCard) {
    AnswerPanel& panel = makePanel();
    answer({longAnswer()});
    answer({longAnswer()}, false);
    image();
    // These pointers turn null when their widget is destroyed. That tells an updated card from one
    // that was rebuilt, even if a new widget were to get the old address.
    const QPointer<AnswerContent> card = panel.content();
    const QPointer<MarkdownView> markdown = card->markdownView();
    ASSERT_NE(markdown, nullptr);
    const QPointer<QWidget> firstBlock = markdown->blockView(0);
    panel.body()->verticalScrollBar()->setValue(300);
    engine->latestFeed().send(QStringLiteral(" More words."));
    time.runPending();
    // A streamed piece changes the text of the same card, where the reader is.
    ASSERT_FALSE(card.isNull());
    ASSERT_FALSE(markdown.isNull());
    ASSERT_FALSE(firstBlock.isNull());
    EXPECT_EQ(panel.content(), card);
    EXPECT_EQ(card->markdownView(), markdown);
    EXPECT_EQ(markdown->blockView(0), firstBlock);
    EXPECT_TRUE(markdown->markdown().endsWith(QStringLiteral("More words.")));
    EXPECT_EQ(scrollOffset(), 300);

    // Changing to another message does reset the scroll position, unlike a piece added to the
    // message being read.
    live->showPreviousAnswer();
    image();
    EXPECT_EQ(panel.content()->message().id, live->state().messages().at(0).id);
    EXPECT_EQ(scrollOffset(), 0);
}

// The retry button lies inside the card it causes to be replaced. If the card were deleted during
// the click, the button would be destroyed while still emitting its signal, so the card is only
// hidden and its deletion put off.
TEST_F(AnswerPanelTest, RetryReplacesTheFailedCardOnceItsClickIsDone) {
    AnswerPanel& panel = makePanel();
    say(QStringLiteral("What is a mutex?"));
    live->requestAnswer();
    time.runPending();
    engine->latestFeed().fail(velmo::core::AnswerEngineError::network(QStringLiteral("timed out")));
    time.runPending();
    image();
    const QPointer<AnswerContent> failed = panel.content();
    ASSERT_NE(failed, nullptr);
    const QPointer<GlassButton> retry = failed->retryButton();
    ASSERT_NE(retry, nullptr);
    velmo::test::click(retry, retry->rect().center());
    time.runPending();
    EXPECT_NE(panel.content(), failed.data());
    ASSERT_FALSE(failed.isNull());
    EXPECT_TRUE(failed->isHidden());
    // No event loop is running here, so the deferred deletion has to be asked for by its type; the
    // ordinary processing of posted events leaves it waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(failed.isNull());
    // The failed message stays in the session and the retry adds a second one.
    EXPECT_EQ(live->state().messages().size(), 2);
}

TEST_F(AnswerPanelTest, ScrollRequestsMoveTheBodyBy200PointsAndStopAtTheTop) {
    for (const double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        settings.setZoom(zoom);
        AnswerPanel& panel = makePanel();
        // The session outlives the panel, so the second round finds the answer of the first and
        // needs no other.
        if (live->state().messages().isEmpty()) {
            answer({longAnswer()});
        }
        image();
        QScrollBar* bar = panel.body()->verticalScrollBar();
        // Leaves room for two full steps down; with a shorter range the bar would cut them off and
        // the values below would not show the step size.
        ASSERT_GT(bar->maximum(), 1000 * zoom);
        bar->setValue(int(120 * zoom));
        live->scrollAnswer(ScrollDirection::up);
        // At zoom 1 a step up from 120 would reach -80, so it stops at 0. The step grows with the
        // zoom: at 1.5 it is 300 pixels.
        EXPECT_EQ(bar->value(), 0);
        live->scrollAnswer(ScrollDirection::down);
        EXPECT_EQ(bar->value(), std::lround(200 * zoom));
        live->scrollAnswer(ScrollDirection::down);
        EXPECT_EQ(bar->value(), std::lround(400 * zoom));
        bar->setValue(bar->maximum() - 10);
        live->scrollAnswer(ScrollDirection::down);
        EXPECT_EQ(bar->value(), bar->maximum());
        delete panel_;
    }
}

TEST(AnswerPanelGeometryTest, DraggedHeightsFollowTheAnchorAndTheZoomWithinTheirLimits) {
    // The pointer's distance is divided by the zoom: 150 at 1.5 adds 100 to 380. With the panel at
    // the bottom the sign flips, so 150 down gives 230. Results stay within 180 and 900. At zoom
    // 0.05 a move of 10 counts as 100, not 200, so very small zooms are treated as 0.1.
    const struct {
        double start, dy;
        bool top;
        double zoom, height;
    } cases[] = {
        {380, 150, true, 1.5, 480},   {380, 150, true, 1.0, 530},  {380, 150, false, 1.0, 230},
        {380, -150, false, 1.5, 480}, {380, 400, false, 1.0, 180}, {380, 2000, true, 1.0, 900},
        {380, -2000, true, 1.5, 180}, {380, 10, true, 0.05, 480},  {380, 0, true, 1.0, 380},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(AnswerPanelGeometry::draggedHeight(c.start, c.dy, c.top, c.zoom), c.height)
            << c.start << " " << c.dy << " " << c.top << " " << c.zoom;
    }
    // Only the top limit applies here, as the function is not told the length of the content; the
    // scroll bar itself keeps a value from passing its maximum.
    EXPECT_EQ(AnswerPanelGeometry::scrollTarget(120, ScrollDirection::up), 0);
    EXPECT_EQ(AnswerPanelGeometry::scrollTarget(0, ScrollDirection::down), 200);
}

TEST_F(AnswerPanelTest, TheGripOnTheOuterEdgeResizesTheBodyAtZoom1And1point5) {
    const struct {
        bool top;
        double zoom;
        std::vector<qreal> moves;
        double height;
    } cases[] = {
        {true, 1.5, {1, 60, 150}, 480},
        {true, 1.0, {150}, 530},
        {false, 1.0, {100}, 280},
        {false, 1.5, {-150}, 480},
        {false, 1.0, {400}, 180},
        {true, 1.5, {3000}, 900},
        // Not yet a drag: the pointer moved less than 2 points.
        {true, 1.0, {1}, 380},
    };
    answer({QStringLiteral("An answer")});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.top ? "top" : "bottom") << " at " << c.zoom << " by " << c.moves.back());
        // Settings outlive the panel, so zoom and height are set anew before it is built;
        // otherwise a case would start from the height the last one stored.
        settings.setZoom(c.zoom);
        settings.setAnswerHeight(380);
        AnswerPanel& panel = makePanel(c.top);
        AnswerResizeGrip* grip = shown<AnswerResizeGrip>(QStringLiteral("Resize answer panel"));
        ASSERT_EQ(grip, panel.resizeGrip());
        EXPECT_EQ(grip->height(), std::lround(12 * c.zoom));
        // On the outer edge: below the body at the top of the screen, above it at the bottom.
        if (c.top) {
            EXPECT_GT(grip->y(), panel.body()->geometry().bottom());
        } else {
            EXPECT_LT(grip->geometry().bottom(), panel.body()->y());
        }
        drag(grip, c.moves);
        // The setting is kept in points without zoom, while the body's height below is in zoomed
        // pixels: 480 at zoom 1.5 is 720.
        EXPECT_DOUBLE_EQ(settings.answerHeight(), c.height);
        layOut();
        EXPECT_EQ(panel.body()->height(), std::lround(c.height * c.zoom));
        // The next drag starts from the new height.
        drag(grip, {c.top ? 20.0 * c.zoom : -20.0 * c.zoom});
        // Scaled by the zoom and pointing away from the anchored edge, the second drag adds
        // exactly 20: 480 becomes 500. The case already at 900 stays there.
        EXPECT_DOUBLE_EQ(settings.answerHeight(), std::min(c.height + 20, 900.0));
        delete panel_;
    }
}

TEST_F(AnswerPanelTest, ADragFollowsThePointerAndStoresTheHeightOnceItEnds) {
    answer({QStringLiteral("An answer")});
    settings.setAnswerHeight(380);
    AnswerPanel& panel = makePanel(true);
    int stored = 0;
    QObject::connect(&settings, &velmo::core::AppSettings::answerHeightChanged, [&] { ++stored; });
    AnswerResizeGrip* grip = panel.resizeGrip();
    const QPointF start(400, 300);
    // Sends the events itself, unlike the fixture's drag, because the test has to look at the
    // panel between the last move and the release.
    const auto send = [grip](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, grip->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (const qreal dy : {10.0, 40.0, 70.0}) {
        send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
    }
    layOut();
    // 380 plus 70: the offsets count from the press and do not add up. The body already follows
    // while the setting still holds the old height.
    EXPECT_EQ(panel.body()->height(), 450);
    EXPECT_EQ(stored, 0);
    EXPECT_DOUBLE_EQ(settings.answerHeight(), 380);

    send(QEvent::MouseButtonRelease, start + QPointF(0, 70), Qt::NoButton);
    EXPECT_EQ(stored, 1);
    EXPECT_DOUBLE_EQ(settings.answerHeight(), 450);
    layOut();
    EXPECT_EQ(panel.body()->height(), 450);
}

// Each piece is followed by one turn of the posted events, as the event loop runs them between
// pieces: a new height reaches the scroll area one level per turn. Meanwhile no closed block may
// be squeezed or moved, or the whole answer is painted again for one piece and code blocks are
// left cut short, at either zoom.
TEST_F(AnswerPanelTest, StreamedPiecesNeitherMoveNorSqueezeTheBlocksBeforeThem) {
    const QString text = QStringLiteral(
        "## Step 1: what to look at\n\nStart with the **slowest queries** and check whether they use "
        "an index; a `LIMIT` without an order is a common mistake.\n\n1. Measure the p99 latency first\n"
        "2. Add the index *concurrently*\n   - watch the locks\n\n```sql\nCREATE INDEX CONCURRENTLY "
        "orders_by_customer ON orders (customer_id, created_at);\nSELECT * FROM orders LIMIT 20;\n```\n\n"
        "## Step 2: what to look at\n\nStart with the **slowest queries** and check again.\n");
    AnswerPanel& panel = makePanel();
    // Both rounds use the same panel, so the second also covers a change of zoom while the panel
    // is open.
    for (const double zoom : {1.0, 1.5}) {
        settings.setZoom(zoom);
        answer({}, false);
        layOut();
        std::vector<QRect> settled;
        // No view has this width, so the first piece has nothing to be compared with.
        int settledWidth = -1;
        // Five characters at a time cut through markers such as ** and the code fence, so blocks
        // are also laid out while their markup is incomplete.
        for (qsizetype at = 0; at < text.size(); at += 5) {
            engine->latestFeed().send(text.mid(at, 5));
            time.runPending();
            // Deliberately one resize and one turn of events instead of layOut, whose repeated
            // rounds would settle the layout and hide a block that was squeezed for a moment.
            panel.resize(panel.sizeHint());
            QCoreApplication::sendPostedEvents();
            MarkdownView* markdown = panel.content()->markdownView();
            ASSERT_NE(markdown, nullptr);
            const auto count = qsizetype(markdown->blocks().size());
            // Blocks before the last two are closed: they keep the place they were given, unless
            // the scroll bar that came narrowed them all.
            for (qsizetype index = 0; markdown->width() == settledWidth && index + 2 < count &&
                                      std::size_t(index) < settled.size();
                 ++index) {
                EXPECT_EQ(markdown->blockView(index)->geometry(), settled[std::size_t(index)])
                    << "block " << index << " after " << at << " at zoom " << zoom;
            }
            // The places after this piece become the measure for the next. After a change of width
            // the comparison is thus skipped once and then resumes.
            settled.clear();
            settledWidth = markdown->width();
            for (qsizetype index = 0; index < count; ++index) {
                QWidget* view = markdown->blockView(index);
                settled.push_back(view->geometry());
                if (auto* code = qobject_cast<CodeBlockView*>(view); code && code->isVisible()) {
                    EXPECT_GE(code->height(), code->sizeHint().height())
                        << "after " << at << " at zoom " << zoom;
                }
            }
        }
        // Ends this answer, so that the next zoom starts with a feed of its own.
        engine->latestFeed().finish();
        time.runPending();
    }
}

} // namespace
