// The floating overlay during a session, on the platform the environment names (offscreen unless
// QT_QPA_PLATFORM says otherwise; xcb with DISPLAY set measures the X server round trips):
// - PointerCheck: one tick of the thirty-a-second pointer check, the pointer read included;
// - StreamedAnswerRepaint: an answer streaming in, five characters a piece; counters give the
//   area painted per piece in each piece of the overlay (a widget inside another counts its own
//   paint too), and in the panel itself, which repaints the translucent backdrop under whatever
//   changed, against the area of the whole panel;
// - IdleCpu: the process's CPU time over 10 s of an overlay with nothing animating, read from
//   /proc/self/stat, as a percentage of one core.
#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"
#include "Components/AnimationTiming.h"
#include "Components/PieceFrames.h"
#include "FeedingEngine.h"
#include "Live/LiveSession.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayWindowController.h"
#include "Platform/SystemOverlayDesktop.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

using velmo::bench::application;
using velmo::bench::FeedingEngine;

using namespace velmo::core;
using namespace velmo::app;
using namespace Qt::StringLiterals;

// A piece of one size and colour in place of the toolbar and the transcript.
class FlatPiece final : public QWidget {
public:
    FlatPiece(QSize size, QColor color) : color_(color) {
        setFixedSize(size);
        PieceFrames::reportsPieceFrame(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// Adds up the area every paint event covers, by the overlay piece the painted widget is in.
class PaintedArea final : public QObject {
public:
    PaintedArea(OverlayRootView& root) : root_(root) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintedArea() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::map<QString, double> areas;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget) {
            return false;
        }
        double area = 0;
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
            area += double(rect.width()) * rect.height();
        }
        areas[pieceOf(widget)] += area;
        return false;
    }

private:
    QString pieceOf(QWidget* widget) const {
        for (QWidget* at = widget; at; at = at->parentWidget()) {
            if (at == root_.answerPanel()) {
                return u"answer"_s;
            }
            if (at == root_.toolbar()) {
                return u"toolbar"_s;
            }
            if (at->parentWidget() == &root_) {
                return u"other"_s;
            }
            if (at == &root_ || qobject_cast<OverlayPanel*>(at)) {
                return u"panel"_s;
            }
        }
        return u"elsewhere"_s;
    }

    OverlayRootView& root_;
};

struct OverlayRig {
    OverlayRig()
        : settings(std::make_shared<InMemoryStore>()), database(Database::inMemory().value()),
          engine(std::make_shared<FeedingEngine>(scheduler)) {
        Session session;
        session.id = u"session"_s;
        session.title = u"Interview"_s;
        session.languageIdentifier = u"en-US"_s;
        live = std::make_unique<LiveSession>(
            session, LiveSession::Dependencies{.settings = settings,
                                               .database = database,
                                               .clock = SystemClock::shared(),
                                               .scheduler = scheduler,
                                               .engineProvider = [this] { return engine; }});
        live->start(false, std::nullopt);
        settings.setTranscriptMinimized(false);
        controller = std::make_unique<OverlayWindowController>(
            *live, settings, OverlayHost{},
            [this](OverlayContext& context) {
                OverlayPieces pieces;
                pieces.toolbar = new FlatPiece(QSize(600, 44), QColor(40, 110, 190));
                pieces.transcriptPanel = new FlatPiece(QSize(340, 420), QColor(60, 60, 70));
                pieces.answerPanel = [this, &context](bool top) -> QWidget* {
                    return new AnswerPanel(
                        *live, context, top,
                        AnswerShortcutTexts{u"Ctrl+Alt+←"_s, u"Ctrl+Alt+→"_s, u"Ctrl+Alt+⌫"_s});
                };
                return pieces;
            },
            desktop);
        controller->show();
        settle();
    }
    ~OverlayRig() { controller->close(); }

    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    EventLoopScheduler scheduler;
    AppSettings settings;
    std::shared_ptr<Database> database;
    std::shared_ptr<FeedingEngine> engine;
    std::unique_ptr<LiveSession> live;
    SystemOverlayDesktop desktop;
    std::unique_ptr<OverlayWindowController> controller;
};

// Ticks come a thirtieth of a second apart, time enough for the server's reply to the request
// the previous tick sent; only the tick itself is timed.
void PointerCheck(benchmark::State& state) {
    application();
    OverlayRig rig;
    for (auto _ : state) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(1000 / OverlayWindowController::ticksPerSecond));
        const auto started = std::chrono::steady_clock::now();
        rig.controller->checkPointer();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}
BENCHMARK(PointerCheck)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);

void StreamedAnswerRepaint(benchmark::State& state) {
    application();
    OverlayRig rig;
    const QString text =
        u"**Start with the access pattern.** Measure which keys are hot, then put a cache in "
        "front of the database.\n\n- Write through for data that must stay fresh\n"
        "- Expire entries after a few minutes\n"_s.repeated(6);
    double pieces = 0;
    std::map<QString, double> totals;
    for (auto _ : state) {
        const std::size_t before = rig.engine->feeds.size();
        rig.live->requestAnswer();
        while (rig.engine->feeds.size() == before) {
            QCoreApplication::processEvents();
        }
        OverlayRig::settle();
        PaintedArea painted(*rig.controller->rootView());
        for (qsizetype at = 0; at < text.size(); at += 5) {
            const qsizetype shown = std::min(text.size(), at + 5);
            rig.engine->feeds.back().send(text.mid(at, 5));
            while (rig.live->state().messages().last().content.size() != shown) {
                QCoreApplication::processEvents();
            }
            OverlayRig::settle();
            ++pieces;
        }
        rig.engine->feeds.back().finish();
        while (rig.live->state().isGenerating()) {
            QCoreApplication::processEvents();
        }
        for (const auto& [piece, area] : painted.areas) {
            totals[piece] += area;
        }
    }
    const QSize panel = rig.controller->panel()->size();
    state.counters["panel_px"] = double(panel.width()) * panel.height();
    for (const auto& [piece, area] : totals) {
        state.counters[(piece + u"_px_per_piece"_s).toStdString()] = area / std::max(1.0, pieces);
    }
}
BENCHMARK(StreamedAnswerRepaint)->Iterations(2)->Unit(benchmark::kMillisecond);

// User and system time of this process, in seconds.
double cpuSeconds() {
    QFile file(u"/proc/self/stat"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line, counted after the name (field 2) ends.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void IdleCpu(benchmark::State& state) {
    application();
    OverlayRig rig;
    double percent = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        percent = (cpuSeconds() - before) / (double(clock.elapsed()) / 1000) * 100;
    }
    state.counters["cpu_percent_of_one_core"] = percent;
}
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
