/*
 * Pins down the small value types of a live session: which audio states count as active, the
 * labels and names of the auto answer states, the identity of a captured screen and the error
 * texts a user reads. The texts are spelled out here, so a change of wording has to be made in
 * both places. The checks at the end run at compile time and decide which types may be shown as an
 * error.
 */
#include "Live/AudioSourceState.h"
#include "Live/AutoAnswerStatus.h"
#include "Live/CapturedScreen.h"
#include "Live/ErrorText.h"
#include "Live/ScreenCaptureError.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace velmo::core;

namespace {

TEST(AudioSourceState, ActiveCasesAndErrorText) {
    EXPECT_FALSE(AudioSourceState::off().isActive());
    EXPECT_TRUE(AudioSourceState::starting().isActive());
    EXPECT_TRUE(AudioSourceState::on().isActive());
    EXPECT_FALSE(AudioSourceState::failed(QStringLiteral("x")).isActive());
    EXPECT_EQ(AudioSourceState::failed(QStringLiteral("No device")).errorText(), QStringLiteral("No device"));
    EXPECT_EQ(AudioSourceState::on().errorText(), std::nullopt);
    // A default-made state is off, and two failures are equal only when their texts are.
    EXPECT_EQ(AudioSourceState(), AudioSourceState::off());
    EXPECT_EQ(AudioSourceState::failed(QStringLiteral("a")), AudioSourceState::failed(QStringLiteral("a")));
    EXPECT_NE(AudioSourceState::failed(QStringLiteral("a")), AudioSourceState::failed(QStringLiteral("b")));
}

TEST(AutoAnswerStatus, Labels) {
    const std::pair<AutoAnswerStatus, QString> table[] = {
        {AutoAnswerStatus::off, QStringLiteral("Auto Answer Off")},
        {AutoAnswerStatus::waiting, QStringLiteral("Auto Answer On")},
        {AutoAnswerStatus::checking, QStringLiteral("Checking\u2026")},
        {AutoAnswerStatus::questionDetected, QStringLiteral("Question detected")},
        {AutoAnswerStatus::noQuestion, QStringLiteral("No question")},
        {AutoAnswerStatus::generating, QStringLiteral("Generating\u2026")},
    };
    for (const auto& [status, text] : table) {
        EXPECT_EQ(label(status), text);
        // The name has to lead back to the same value. It is separate from the label, which is the
        // text to show.
        EXPECT_EQ(fromName<AutoAnswerStatus>(name(status)), status);
    }
}

TEST(CapturedScreen, EveryValueGetsItsOwnId) {
    // Both are made from the same arguments, so only the id can tell them apart.
    const CapturedScreen first(std::nullopt, QByteArray("jpeg"), QStringLiteral("text"));
    const CapturedScreen second(std::nullopt, QByteArray("jpeg"), QStringLiteral("text"));
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    // Copying keeps the id, which is why the copy still equals the first.
    const CapturedScreen copy = first;
    EXPECT_EQ(copy, first);
}

TEST(ScreenCaptureError, DescriptionsAreTheUsersText) {
    const std::pair<ScreenCaptureError, QString> table[] = {
        {ScreenCaptureError::permissionDenied(),
         QStringLiteral("TalkZaffo may not record the screen yet. Screenshots need an X11 session: log in to "
                        "one, then quit and reopen TalkZaffo.")},
        {ScreenCaptureError::noDisplay(), QStringLiteral("No display is available to capture.")},
        {ScreenCaptureError::encodingFailed(), QStringLiteral("The screenshot could not be encoded.")},
        {ScreenCaptureError::captureFailed(), QStringLiteral("The screen could not be captured.")},
        {ScreenCaptureError::failed(QStringLiteral("The X server refused the grab.")),
         QStringLiteral("The X server refused the grab.")},
    };
    for (const auto& [error, text] : table) {
        EXPECT_EQ(error.description(), text);
        // The general errorText() must give the error's own description unchanged, also for
        // failed(), which carries the text it was made with.
        EXPECT_EQ(errorText(error), text);
    }
}

// No text shown to the user may come from a type's name: what cannot describe itself is refused.
static_assert(DescribableError<ScreenCaptureError>);
// A plain string counts as its own description.
static_assert(DescribableError<QString>);
// Standard exceptions are accepted too, although they have no description() method.
static_assert(DescribableError<std::runtime_error>);
static_assert(!DescribableError<int>);
// Being a class of this library is not enough to be accepted.
static_assert(!DescribableError<CapturedScreen>);

} // namespace
