/*
 * These tests fix the text of capture errors, which join the failed operation with either a signed
 * status number or the sound server's own words. They also check that equality looks at both the
 * operation and the status.
 */
#include "Audio/AudioCaptureError.h"

#include <gtest/gtest.h>
#include <pulse/def.h>

using namespace velmo::core;

namespace {

TEST(AudioCaptureError, DescribesOperationAndSignedStatus) {
    // The first character fills the highest byte: "unop" is 0x75, 0x6E, 0x6F, 0x70, which read as
    // one number is 1970171760. The static_assert also keeps the function usable at compile time.
    static_assert(AudioCaptureError::fourCharCode("unop") == 1970171760);
    static_assert(AudioCaptureError::fourCharCode("stop") == 1937010544);
    const AudioCaptureError format{QStringLiteral("Reading the system audio format"),
                                   AudioCaptureError::fourCharCode("unop")};
    EXPECT_EQ(format.description(),
              QStringLiteral("Reading the system audio format failed (status 1970171760)"));
    // A negative status has to keep its sign in the text instead of appearing as a large unsigned
    // number.
    const AudioCaptureError negative{QStringLiteral("Selecting the microphone"), -10851};
    EXPECT_EQ(negative.description(), QStringLiteral("Selecting the microphone failed (status -10851)"));
}

TEST(AudioCaptureError, SoundServerFaultsAreNamedInWords) {
    EXPECT_EQ(
        AudioCaptureError::soundServer(QStringLiteral("Starting the microphone"), PA_ERR_CONNECTIONREFUSED)
            .description(),
        QStringLiteral("Starting the microphone failed: Connection refused"));
    EXPECT_EQ(AudioCaptureError::soundServer(QStringLiteral("Selecting the microphone"), PA_ERR_NOENTITY)
                  .description(),
              QStringLiteral("Selecting the microphone failed: No such entity"));
}

TEST(AudioCaptureError, EqualityComparesBothFields) {
    const AudioCaptureError a{QStringLiteral("Starting system audio capture"), 1};
    EXPECT_EQ(a, (AudioCaptureError{QStringLiteral("Starting system audio capture"), 1}));
    // Each unequal pair differs in one field only, so leaving either field out of the comparison
    // would fail here.
    EXPECT_NE(a, (AudioCaptureError{QStringLiteral("Starting system audio capture"), 2}));
    EXPECT_NE(a, (AudioCaptureError{QStringLiteral("Creating the capture device"), 1}));
}

} // namespace
