/*
 * Drives the microphone and system audio sources of a live session through a test backend and a
 * clock moved by hand, and checks how they start, stop, fail, restart and are reported. Calls on
 * the session leave work queued, and time.runPending() carries it out, so checks before that call
 * see the state in between and checks after it the settled one. The tests play the part of the
 * hardware by calling the callbacks that the backend's recognizers and captures hold. Results are
 * read from the session's state, the stored settings and the backend's records. Preferences are
 * set before the session starts, because they decide which sources it starts with.
 */
#include "CaseName.h"
#include "LiveSessionFixture.h"
#include "Speech/SpeechPipelineError.h"

#include <QStringList>
#include <algorithm>

using namespace velmo::core;
using velmo::test::LiveSessionFixture;

namespace {

class LiveSessionSourceControl : public LiveSessionFixture {
protected:
    // A running session with the sources the preferences choose, all started.
    std::unique_ptr<LiveSession> runningLive(const Session& session = makeSession()) {
        auto live = makeLive(session);
        // With both preferences on, this leaves two recognizers and two captures, the microphone
        // at index 0 and the system audio at index 1. Tests below rely on those positions.
        live->start(true, std::nullopt);
        time.runPending();
        return live;
    }
};

TEST_F(LiveSessionSourceControl, ARecognizerThatCannotStartFailsWithItsTextAndEndsTheProgress) {
    settings.setCaptureSystemAudio(false);
    // Holds the recognizer's start open until the test calls completeStart(), so that the starting
    // state and the download progress can be looked at.
    backend->startAtOnce = false;
    auto live = makeLive(makeSession());
    bool started = false;
    live->start(true, std::nullopt, [&] { started = true; });
    ASSERT_EQ(backend->recognizers.size(), 1u);
    backend->recognizers[0]->onProgress(0.25);
    time.runPending();
    EXPECT_EQ(live->state().modelDownloadProgress(), 0.25);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::starting());

    const QString text = SpeechPipelineError::unsupportedLocale(QStringLiteral("en-US")).description();
    backend->recognizers[0]->completeStart(Unexpected{text});
    time.runPending();
    // The callback of start() tells that the attempt is over, not that it worked: it runs although
    // the source failed.
    EXPECT_TRUE(started);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::failed(text));
    EXPECT_EQ(live->state().modelDownloadProgress(), std::nullopt);
    // A capture is made only after its recognizer has started, so a refused start leaves none
    // behind to stop.
    EXPECT_TRUE(backend->captures.empty());
    EXPECT_FALSE(live->isTranscribing());
}

TEST_F(LiveSessionSourceControl, RecognizersKeepAudioOnlyForReTranscription) {
    for (const bool refine : {true, false}) {
        // The backend outlives both passes of the loop, so the first pass's entries have to go
        // before the second is compared.
        backend->historySeconds.clear();
        settings.setRefineTranscript(refine);
        auto live = runningLive();
        // The parentheses build two equal entries, one for each source's recognizer: {90, 90} when
        // refining is on and {0, 0} when it is off.
        EXPECT_EQ(backend->historySeconds, (std::vector<double>(2, refine ? 90 : 0))) << refine;
        live->end();
        time.runPending();
    }
}

TEST_F(LiveSessionSourceControl, TogglingStoresTheChoiceAroundTheSwitch) {
    settings.setCaptureMicrophone(false);
    auto live = runningLive();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());

    // Switching on stores the choice before the start completes.
    backend->startAtOnce = false;
    bool done = false;
    live->toggleMicrophone([&] { done = true; });
    EXPECT_TRUE(settings.captureMicrophone());
    EXPECT_EQ(live->state().microphone(), AudioSourceState::starting());
    // The microphone's recognizer was made last, so back() finds it, and the empty result reports
    // success.
    backend->recognizers.back()->completeStart({});
    time.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    // The system audio has been running since the start, so the count goes from 1 to 2 here, and
    // back to 0 once both sources are off.
    EXPECT_EQ(backend->runningCaptures, 2);

    // Switching off stores it once the stop is over.
    done = false;
    live->toggleMicrophone([&] { done = true; });
    // The stop is still queued at this point, so the preference keeps its old value until
    // runPending().
    EXPECT_TRUE(settings.captureMicrophone());
    time.runPending();
    EXPECT_TRUE(done);
    EXPECT_FALSE(settings.captureMicrophone());
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_EQ(live->state().microphoneLevel(), 0);

    // The system audio has its own preference.
    live->toggleSystemAudio();
    time.runPending();
    EXPECT_FALSE(settings.captureSystemAudio());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
    EXPECT_EQ(backend->runningCaptures, 0);
}

TEST_F(LiveSessionSourceControl, TogglingWhileAStartIsPendingEndsWithOneCapture) {
    settings.setCaptureSystemAudio(false);
    backend->startAtOnce = false;
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    // Running the queue does not finish the start here, because the recognizer waits for
    // completeStart().
    time.runPending();
    // Off while starting, then on again before the first start has completed.
    live->toggleMicrophone();
    time.runPending();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_FALSE(settings.captureMicrophone());
    live->toggleMicrophone();
    EXPECT_TRUE(settings.captureMicrophone());
    EXPECT_EQ(live->state().microphone(), AudioSourceState::starting());
    // Switching on again makes a second recognizer instead of taking up the one whose start was
    // called off.
    ASSERT_EQ(backend->recognizers.size(), 2u);
    // Completes the abandoned start first and the current one second. The late success of the
    // first must not lead to a capture, or the microphone would be recorded twice.
    for (auto* recognizer : backend->recognizers) {
        recognizer->completeStart({});
    }
    time.runPending();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    EXPECT_EQ(backend->captures.size(), 1u);
    EXPECT_EQ(backend->runningCaptures, 1);
    // The abandoned recognizer has to be destroyed as well, not just ignored.
    EXPECT_TRUE(backend->log.contains(QStringLiteral("recognizer0 gone")));
}

TEST_F(LiveSessionSourceControl, ASourceThatFailsWhileRunningCanBeSwitchedOnAgain) {
    auto live = runningLive();
    ASSERT_EQ(backend->runningCaptures, 2);
    // Index 1 is the system audio. Its failure stops its own capture, taking the count from 2 to
    // 1, and leaves the microphone on.
    backend->recognizers[1]->onError(QStringLiteral("Recognition stopped."));
    time.runPending();
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::failed(QStringLiteral("Recognition stopped.")));
    EXPECT_EQ(live->state().systemAudio().errorText(), QStringLiteral("Recognition stopped."));
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    EXPECT_EQ(backend->runningCaptures, 1);

    // A failed source is not active: the toggle switches it on.
    live->toggleSystemAudio();
    time.runPending();
    EXPECT_TRUE(settings.captureSystemAudio());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
    EXPECT_EQ(backend->runningCaptures, 2);
    // Two recognizers from the start and one for the restart: the failed one is not used again.
    EXPECT_EQ(backend->recognizers.size(), 3u);
}

// Picks one source in two ways: speaker selects its state, toggle and preference, and capture
// selects the callback that gets called. Both must mean the same source, or the test would
// interrupt one and check the other.
struct InterruptedCase {
    const char* what;
    Speaker speaker;
    // Where its capture is among those the session made: the microphone starts first.
    std::size_t capture;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InterruptedCase. Failure messages then show the name instead of the raw bytes.
void PrintTo(const InterruptedCase& c, std::ostream* os) {
    *os << c.what;
}

// Lets one test body serve both sources. The three helpers share one mapping, Speaker::me for the
// microphone and otherwise the system audio, and have to be changed together.
class LiveSessionInterruptedCapture : public LiveSessionSourceControl,
                                      public ::testing::WithParamInterface<InterruptedCase> {
protected:
    static const AudioSourceState& stateOf(const LiveSession& live, Speaker speaker) {
        return speaker == Speaker::me ? live.state().microphone() : live.state().systemAudio();
    }
    static void toggle(LiveSession& live, Speaker speaker) {
        if (speaker == Speaker::me) {
            live.toggleMicrophone();
        } else {
            live.toggleSystemAudio();
        }
    }
    bool preference(Speaker speaker) const {
        return speaker == Speaker::me ? settings.captureMicrophone() : settings.captureSystemAudio();
    }

    // A status of 0 still counts as a failure here, and it appears in the text as "(status 0)".
    const AudioCaptureError error{QStringLiteral("Finding the output device"), 0};
};

TEST_P(LiveSessionInterruptedCapture, ShowsTheCapturesFailureAndAToggleStartsItAgain) {
    const auto& c = GetParam();
    const Speaker other = c.speaker == Speaker::me ? Speaker::them : Speaker::me;
    auto live = runningLive();
    ASSERT_EQ(backend->captures.size(), 2u);
    // Kept to report once more when that run is over.
    const auto report = backend->captures[c.capture]->interrupted;
    ASSERT_TRUE(report);

    report(error);
    time.runPending();
    EXPECT_EQ(stateOf(*live, c.speaker), AudioSourceState::failed(error.description()));
    EXPECT_EQ(stateOf(*live, c.speaker).errorText(),
              QStringLiteral("Finding the output device failed (status 0)"));
    EXPECT_EQ(stateOf(*live, other), AudioSourceState::on());
    // The capture keeps trying by itself: it and its recogniser stay until it delivers again.
    EXPECT_EQ(backend->runningCaptures, 2);
    EXPECT_EQ(backend->log.filter(QStringLiteral(" gone")).size(), 0);
    // An empty report means that audio is arriving again. The source returns to on with the same
    // recognizer, so the count stays at 2.
    report(std::nullopt);
    time.runPending();
    EXPECT_EQ(stateOf(*live, c.speaker), AudioSourceState::on());
    EXPECT_EQ(backend->recognizers.size(), 2u);

    report(error);
    time.runPending();
    ASSERT_EQ(stateOf(*live, c.speaker), AudioSourceState::failed(error.description()));
    // An interrupted source counts as failed, so the toggle switches it on although its capture is
    // still running. The old run is replaced: captures stay at 2 while recognizers go from 2 to 3.
    toggle(*live, c.speaker);
    time.runPending();
    EXPECT_TRUE(preference(c.speaker));
    EXPECT_EQ(stateOf(*live, c.speaker), AudioSourceState::on());
    EXPECT_EQ(backend->runningCaptures, 2);
    EXPECT_EQ(backend->recognizers.size(), 3u);

    // The report of the run that is over leaves the new one alone.
    report(error);
    time.runPending();
    EXPECT_EQ(stateOf(*live, c.speaker), AudioSourceState::on());
    EXPECT_EQ(backend->runningCaptures, 2);
}

TEST_P(LiveSessionInterruptedCapture, AReportOvertakenByAStopLeavesTheSourceOff) {
    const auto& c = GetParam();
    auto live = runningLive();
    ASSERT_EQ(backend->captures.size(), 2u);
    ASSERT_TRUE(backend->captures[c.capture]->interrupted);
    // The report is not followed by runPending(), so the source still counts as on and the toggle
    // switches it off, as the false preference below confirms. The queued report must not turn off
    // into failed afterwards.
    backend->captures[c.capture]->interrupted(error);
    toggle(*live, c.speaker);
    time.runPending();
    EXPECT_FALSE(preference(c.speaker));
    EXPECT_EQ(stateOf(*live, c.speaker), AudioSourceState::off());
    EXPECT_EQ(backend->runningCaptures, 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, LiveSessionInterruptedCapture,
                         ::testing::Values(InterruptedCase{"microphone", Speaker::me, 0},
                                           InterruptedCase{"systemAudio", Speaker::them, 1}),
                         velmo::test::CaseName());

TEST_F(LiveSessionSourceControl, NothingStartsOnceTheEndHasBegun) {
    settings.setCaptureSystemAudio(false);
    auto live = runningLive();
    bool ended = false;
    live->end([&] { ended = true; });
    // The microphone's recogniser is still finishing.
    EXPECT_FALSE(ended);
    // Falls between the call of end() and its completion. The recognizer count staying at 1 shows
    // that no start was even attempted.
    live->toggleSystemAudio();
    time.runPending();
    EXPECT_TRUE(ended);
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
    EXPECT_EQ(backend->runningCaptures, 0);
    EXPECT_EQ(backend->recognizers.size(), 1u);
}

// A starting state for the microphone and the expected outcome: failing makes its recognizer
// report an error first, and restarted tells whether choosing a device must open a new capture.
struct SelectCase {
    const char* what;
    bool captureMicrophone;
    bool failing;
    bool restarted;
};

class LiveSessionSelectMicrophone : public LiveSessionSourceControl,
                                    public ::testing::WithParamInterface<SelectCase> {};

TEST_P(LiveSessionSelectMicrophone, RestartsTheMicrophoneUnlessItIsOff) {
    const auto& c = GetParam();
    settings.setCaptureMicrophone(c.captureMicrophone);
    settings.setCaptureSystemAudio(false);
    auto live = runningLive();
    if (c.failing) {
        backend->recognizers[0]->onError(QStringLiteral("Recognition stopped."));
        time.runPending();
    }
    // The backend notes one entry per microphone capture, so growth by one means a restart. The
    // cases "on" and "failed" go from 1 to 2, while "off" stays at 0.
    const auto made = backend->microphoneUIDs.size();
    bool done = false;
    live->selectMicrophone(QStringLiteral("usb-headset"), [&] { done = true; });
    time.runPending();
    EXPECT_TRUE(done) << c.what;
    // The choice is stored even while the microphone is off, ready for the next time it is
    // switched on.
    EXPECT_EQ(settings.microphoneUID(), QStringLiteral("usb-headset")) << c.what;
    if (c.restarted) {
        ASSERT_EQ(backend->microphoneUIDs.size(), made + 1) << c.what;
        EXPECT_EQ(backend->microphoneUIDs.back(), QStringLiteral("usb-headset")) << c.what;
        EXPECT_EQ(live->state().microphone(), AudioSourceState::on()) << c.what;
        EXPECT_EQ(backend->runningCaptures, 1) << c.what;
    } else {
        EXPECT_EQ(backend->microphoneUIDs.size(), made) << c.what;
        EXPECT_EQ(live->state().microphone(), AudioSourceState::off()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(States, LiveSessionSelectMicrophone,
                         ::testing::Values(SelectCase{"on", true, false, true},
                                           SelectCase{"failed", true, true, true},
                                           SelectCase{"off", false, false, false}),
                         velmo::test::CaseName());

TEST_F(LiveSessionSourceControl, TheEmptyDeviceIsTheSystemDefault) {
    settings.setMicrophoneUID(QStringLiteral("usb-headset"));
    settings.setCaptureSystemAudio(false);
    auto live = runningLive();
    live->selectMicrophone(QString());
    time.runPending();
    // One entry per microphone capture: the first names the stored device, the second names none.
    EXPECT_EQ(backend->microphoneUIDs,
              (std::vector<std::optional<QString>>{QStringLiteral("usb-headset"), std::nullopt}));
}

// Each input keeps its own warm start, so each recogniser is made for the input it hears.
TEST_F(LiveSessionSourceControl, EachRecognizerIsMadeForItsInput) {
    settings.setMicrophoneUID(QStringLiteral("usb-headset"));
    auto live = runningLive();
    live->selectMicrophone(QString());
    time.runPending();
    // Sorted copy, because the order in which the first two recognizers were made does not matter
    // here. The unsorted list is used below to check that the newest one belongs to the default
    // input.
    std::vector<QString> inputs = backend->inputDevices;
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(inputs, (std::vector<QString>{"default", "system-audio", "usb-headset"}));
    EXPECT_EQ(backend->inputDevices.back(), QStringLiteral("default"));
}

TEST_F(LiveSessionSourceControl, ALanguageChangeRestartsOnlyTheActiveSources) {
    settings.setCaptureMicrophone(false);
    auto live = runningLive();
    ASSERT_EQ(backend->locales, std::vector<QString>{"en-US"});
    int sessionChanges = 0;
    QObject::connect(&live->state(), &LiveState::sessionChanged, [&] { ++sessionChanges; });

    // The current language changes nothing.
    bool done = false;
    live->setLanguage(QStringLiteral("en-US"), [&] { done = true; });
    time.runPending();
    // The callback runs even when there is nothing to do, so a caller may wait for it in either
    // case.
    EXPECT_TRUE(done);
    EXPECT_EQ(sessionChanges, 0);
    EXPECT_EQ(backend->recognizers.size(), 1u);

    done = false;
    backend->log.clear();
    live->setLanguage(QStringLiteral("de-DE"), [&] { done = true; });
    // The state and the stored record change within the call itself, while the restart of the
    // sources is still queued.
    EXPECT_EQ(live->state().session().languageIdentifier, QStringLiteral("de-DE"));
    EXPECT_EQ((*database->session(QStringLiteral("session-1")))->languageIdentifier, QStringLiteral("de-DE"));
    time.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(backend->locales, (std::vector<QString>{"en-US", "de-DE"}));
    // The moment at which the old recognizer is destroyed is not part of the expected order, so it
    // is counted once and then taken out of the log.
    EXPECT_EQ(backend->log.filter(QStringLiteral(" gone")).size(), 1);
    backend->log.removeAll(QStringLiteral("recognizer0 gone"));
    // The capture stops before its recognizer finishes, and the new recognizer starts before the
    // new capture, so audio has a recognizer to go to whenever a capture runs.
    EXPECT_EQ(backend->log, (QStringList{"tap capture stop", "recognizer0 finish", "recognizer1 start",
                                         "tap capture start"}));
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_EQ(backend->runningCaptures, 1);
}

TEST_F(LiveSessionSourceControl, ALanguageChangeRestartsBothSourcesSystemAudioFirst) {
    auto live = runningLive();
    backend->log.clear();
    live->setLanguage(QStringLiteral("fr-FR"));
    time.runPending();
    // The spaces in the filter keep just the capture lines. Stopping goes microphone first,
    // starting goes system audio first.
    EXPECT_EQ(
        backend->log.filter(QStringLiteral(" capture ")),
        (QStringList{"mic capture stop", "tap capture stop", "tap capture start", "mic capture start"}));
    EXPECT_EQ(backend->locales, (std::vector<QString>{"en-US", "en-US", "fr-FR", "fr-FR"}));
    EXPECT_EQ(backend->runningCaptures, 2);
}

} // namespace
