/*
 * Runs a fixed series of checks one after another and gathers each result under its own key of one
 * JSON report, which reportText() turns into bytes. A check builds what it needs from the services
 * handed to the constructor and puts a failure into its own object instead of stopping the run.
 * Asynchronous answers are collected in local variables while the check waits on the main loop, so
 * the checks never overlap.
 */
#include "Diagnostics/SelfTest.h"

#include "Diagnostics/MainLoopWait.h"
#include "Diagnostics/SpeechSelfCheck.h"
#include "Diagnostics/SystemAudioSelfCheck.h"
#include "Platform/ScreenCaptureService.h"
#include "Services/HotkeyManager.h"
#include "Services/Permissions.h"

#include <AI/OnDeviceEngine.h>
#include <Export/JsonWriter.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QSysInfo>
#include <QUuid>
#include <Settings/InMemoryStore.h>
#include <Storage/Database.h>
#include <Text/TextRules.h>
#include <cmath>
#include <unistd.h>

namespace velmo::app {

namespace {

using nlohmann::json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Rounds to two decimals by way of whole hundredths: 1.23456 becomes 123.456, then 123, then 1.23.
double hundredths(double seconds) {
    return std::round(seconds * 100) / 100;
}

QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Seconds since the epoch. The cast comes before the division, so milliseconds survive as a
// fraction: 1500 gives 1.5, not 1.
double now() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

// The decimal authorisation status the report has always used: 0 not determined, 2 denied,
// 3 authorised.
std::string microphoneStatus(PermissionState state) {
    // An unknown state is reported as 0 too, together with notDetermined.
    switch (state) {
    case PermissionState::granted:
        return "3";
    case PermissionState::denied:
        return "2";
    case PermissionState::notDetermined:
    case PermissionState::unknown:
        break;
    }
    return "0";
}

// Writes a session and one segment through a first handle, then reads them back through a second
// one, so the result depends on what reached the file and not on what the first handle still held.
// The first operation that fails ends the trip with its error text.
json databaseRoundTrip(const QString& path) {
    const auto failed = [](const core::SQLiteError& error) {
        return json{{"ok", false}, {"error", utf8(error.description())}};
    };
    core::Session session;
    session.id = newID();
    session.title = QStringLiteral("Self-test");
    session.kind = core::SessionKind::interview;
    session.languageIdentifier = QStringLiteral("en-US");
    session.answerLength = core::AnswerLength::balanced;
    session.answerFormat = core::AnswerFormat::scriptAndBullets;
    session.answerTone = core::AnswerTone::simple;
    session.saveTranscript = true;
    session.status = core::SessionStatus::ready;
    session.createdAt = now();
    {
        // The inner block drops this handle before the file is opened again below.
        auto database = core::Database::open(path);
        if (!database) {
            return failed(database.error());
        }
        if (auto saved = (*database)->saveSession(session); !saved) {
            return failed(saved.error());
        }
        const core::TranscriptSegment segment{
            newID(), session.id, core::Speaker::them, QStringLiteral("Hello"), now(), now()};
        if (auto saved = (*database)->saveSegment(segment); !saved) {
            return failed(saved.error());
        }
    }
    auto reopened = core::Database::open(path);
    if (!reopened) {
        return failed(reopened.error());
    }
    const auto stored = (*reopened)->session(session.id);
    if (!stored) {
        return failed(stored.error());
    }
    const auto segments = (*reopened)->segments(session.id);
    if (!segments) {
        return failed(segments.error());
    }
    // A mismatch gives "ok" false without an "error", since every operation succeeded and only the
    // content differs. The segment count must be exactly one, the one saved above.
    const bool ok = stored->has_value() && (*stored)->title == session.title && segments->size() == 1;
    return json{{"ok", ok}};
}

} // namespace

SelfTest::SelfTest(SelfTestServices services) : services_(std::move(services)) {}

json SelfTest::run(bool includeAudio) {
    json report;
    report["app"] = appFacts();
    report["system"] = systemFacts();
    report["database"] = databaseCheck();
    report["onDeviceModel"] = modelCheck();
    report["speech"] = speechCheck();
    report["audioDevices"] = audioDeviceCheck();
    report["hotkeys"] = hotkeyCheck();
    report["permissions"] = permissionFacts();
    report["textRecognition"] = textRecognitionCheck();
    if (includeAudio) {
        report["systemAudioTap"] = systemAudioCheck();
    }
    return report;
}

QByteArray SelfTest::reportText(const json& report) {
    auto text = core::JsonWriter::write(report);
    // Going through QString replaces malformed UTF-8 with the replacement character, so the bytes
    // returned are well-formed.
    QByteArray bytes = text ? QString::fromUtf8(*text).toUtf8() : QByteArray();
    bytes.append('\n');
    return bytes;
}

json SelfTest::appFacts() {
    const QString version = QCoreApplication::applicationVersion();
    const QString identifier = QGuiApplication::desktopFileName();
    return json{
        {"version", utf8(version.isEmpty() ? QStringLiteral("development") : version)},
        {"bundleIdentifier", utf8(identifier.isEmpty() ? QStringLiteral("(not bundled)") : identifier)}};
}

json SelfTest::systemFacts() {
    const QString os =
        QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
    const auto pages = sysconf(_SC_PHYS_PAGES);
    const auto pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf() answers -1 when it cannot tell. Both factors must be positive before the cast to
    // unsigned, or a -1 would turn into a huge number; 0 is reported instead.
    const auto bytes =
        pages > 0 && pageSize > 0 ? static_cast<quint64>(pages) * static_cast<quint64>(pageSize) : 0;
    // The shift divides by 2^30 and drops the remainder, so 16,500,000,000 bytes are reported as
    // 15.
    return json{{"os", utf8(os)}, {"memoryGB", bytes >> 30}};
}

json SelfTest::databaseCheck() const {
    const QString folder = temporaryPath({});
    json result;
    if (!QDir().mkpath(folder)) {
        result =
            json{{"ok", false}, {"error", utf8(QStringLiteral("could not create the folder ") + folder)}};
    } else {
        result = databaseRoundTrip(folder + QStringLiteral("/test.sqlite"));
    }
    // Runs after success and failure alike, once databaseRoundTrip() has returned and its local
    // handles are gone. Removing the folder also takes whatever SQLite put beside test.sqlite.
    QDir(folder).removeRecursively();
    return result;
}

// Works in two stages, each with its own wait: first whether the model is ready, then one short
// streamed answer. A wait that ends without a result leaves its optional empty, which is reported
// as "no answer" or as an unfinished answer.
json SelfTest::modelCheck() const {
    core::OnDeviceEngine engine(services_.onDeviceModel, *services_.mainThread);
    std::optional<core::EngineAvailability> availability;
    // The callback writes to a local by reference. The handle is declared after that local and so
    // is destroyed before it; the same order holds for the stream below and the variables its
    // callbacks fill.
    const auto check = engine.availability([&](core::EngineAvailability result) { availability = result; });
    MainLoopWait::until([&] { return availability.has_value(); }, 30);
    if (!availability || !availability->isReady()) {
        const QString reason = availability ? availability->reason() : QStringLiteral("no answer");
        return json{{"ok", false}, {"reason", utf8(reason)}};
    }

    core::AnswerRequest request;
    request.instructions = QStringLiteral("Answer in one short sentence.");
    request.prompt = QStringLiteral("What is a hash map?");
    request.maxResponseTokens = 80;
    request.temperature = 0.4;
    QElapsedTimer clock;
    clock.start();
    QString text;
    double firstText = 0;
    bool anyPiece = false;
    std::optional<core::AnswerStream::End> end;
    const auto stream =
        engine.streamAnswer(request, {.onPiece =
                                          [&](const QString& piece) {
                                              // Only the first piece sets the time, counted from
                                              // the clock started just before the request. Without
                                              // any piece it stays 0.
                                              if (!anyPiece) {
                                                  firstText = clock.elapsed() / 1000.0;
                                                  anyPiece = true;
                                              }
                                              text += piece;
                                          },
                                      .onEnd = [&](const core::AnswerStream::End& result) { end = result; }});
    MainLoopWait::until([&] { return end.has_value(); }, 120);
    if (!end) {
        return json{{"ok", false}, {"error", "the model did not finish its answer"}};
    }
    // Any other end goes on to the full report, where "ok" depends only on whether text arrived.
    if (end->kind == core::AnswerStream::End::Kind::failed && end->error) {
        return json{{"ok", false}, {"error", utf8(end->error->description())}};
    }
    return json{{"ok", !text.isEmpty()},
                {"contextTokens", engine.contextTokenLimit()},
                {"acceptsImages", engine.acceptsImages()},
                {"secondsToFirstText", hundredths(firstText)},
                {"secondsTotal", hundredths(clock.elapsed() / 1000.0)},
                {"sample", utf8(core::text::graphemePrefix(text, 160))}};
}

json SelfTest::speechCheck() const {
    // The voice is dereferenced below, so a missing one has to be answered here, with the
    // self-check's own error text.
    if (!services_.systemVoice) {
        return json{{"ok", false}, {"error", utf8(SpeechSelfCheck::voiceFailed)}};
    }
    return SpeechSelfCheck(*services_.recognizer, *services_.mainThread, *services_.systemVoice)
        .run(speechSentence);
}

json SelfTest::audioDeviceCheck() const {
    json devices = json::array();
    for (const auto& device : services_.inputDevices()) {
        devices.push_back(json{{"name", utf8(device.name)}, {"isDefault", device.isDefault}});
    }
    json processes = json::array();
    for (const auto& process : services_.processesUsingInput()) {
        processes.push_back(utf8(process.bundleID));
    }
    // The check only lists what the two functions return, so "ok" is true even when both lists are
    // empty.
    return json{{"ok", true}, {"inputDevices", devices}, {"processesUsingMicrophone", processes}};
}

// Registers the move and live actions and collects the ones that were refused. "registered" is
// derived, not counted: with 12 actions and 2 refused it is 10. That is right only while the two
// groups together cover every HotkeyAction, so a new action must belong to one of them.
json SelfTest::hotkeyCheck() const {
    HotkeyManager manager(services_.makeKeyGrabber());
    auto failed = manager.registerActions(moveActions());
    failed += manager.registerActions(liveActions());
    const auto cases = core::allCases<HotkeyAction>();
    const QList<HotkeyAction> all(cases.begin(), cases.end());
    // Releases the keys at once, so they are not held while the remaining checks run.
    manager.unregisterActions(all);
    json unavailable = json::array();
    for (const HotkeyAction action : failed) {
        unavailable.push_back(utf8(display(action)));
    }
    const auto total = static_cast<int>(all.size());
    return json{{"ok", failed.isEmpty()},
                {"registered", total - static_cast<int>(failed.size())},
                {"total", total},
                {"unavailable", unavailable}};
}

json SelfTest::permissionFacts() const {
    // The store is new and empty, so nothing remembered from an earlier run affects the answer.
    const Permissions permissions(services_.makePermissionsBackend(), std::make_shared<core::InMemoryStore>(),
                                  *services_.mainThread, services_.session);
    return json{{"microphone", microphoneStatus(permissions.microphone())},
                {"screenRecordingGranted", permissions.screenRecording() == PermissionState::granted}};
}

QImage SelfTest::textRecognitionImage() {
    QImage image(900, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = QGuiApplication::font();
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Baselines 130 and 60 above the bottom edge, so the first line is above the second.
    painter.drawText(QPointF(30, image.height() - 130), ocrFirstLine);
    // QPointF places the baseline from the top: 220 - 130 = 90 for the first line and 220 - 60 =
    // 160 here, 70 pixels apart for 34-pixel text.
    painter.drawText(QPointF(30, image.height() - 60), ocrSecondLine);
    return image;
}

json SelfTest::textRecognitionCheck() const {
    const QImage image = textRecognitionImage();
    if (image.isNull()) {
        return json{{"ok", false}, {"error", "could not render the test image"}};
    }
    const QString recognized = ScreenCaptureService::recognizeText(image);
    const auto jpeg = ScreenCaptureService::jpegData(image, 600, 0.8);
    const qsizetype jpegBytes = jpeg ? jpeg->size() : 0;
    // Looks for part of each drawn line, so a misread "in place" or "Return the" does not fail the
    // check. A JPEG that could not be made counts as 0 bytes and does fail it. These phrases must
    // stay parts of ocrFirstLine and ocrSecondLine.
    const bool ok = recognized.contains(QStringLiteral("Reverse a linked list")) &&
                    recognized.contains(QStringLiteral("new head node")) && jpegBytes > 0;
    return json{{"ok", ok}, {"recognized", utf8(recognized)}, {"jpegBytes", jpegBytes}};
}

json SelfTest::systemAudioCheck() const {
    return SystemAudioSelfCheck(services_.makePermissionsBackend(), silenceLevel).run();
}

// Each call makes a new id and so a different path; a caller must keep the result instead of
// asking again.
QString SelfTest::temporaryPath(const QString& suffix) const {
    return services_.temporaryFolder + QStringLiteral("/velmo-selftest-") + newID() + suffix;
}

} // namespace velmo::app
