#include "Live/AudioSourceState.h"
#include "Live/AutoAnswerStatus.h"
#include "Live/CapturedScreen.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

TEST(AudioSourceState, ActiveCasesAndErrorText) {
    EXPECT_FALSE(AudioSourceState::off().isActive());
    EXPECT_TRUE(AudioSourceState::starting().isActive());
    EXPECT_TRUE(AudioSourceState::on().isActive());
    EXPECT_FALSE(AudioSourceState::failed(QStringLiteral("x")).isActive());
    EXPECT_EQ(AudioSourceState::failed(QStringLiteral("No device")).errorText(), QStringLiteral("No device"));
    EXPECT_EQ(AudioSourceState::on().errorText(), std::nullopt);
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
        EXPECT_EQ(fromName<AutoAnswerStatus>(name(status)), status);
    }
}

TEST(CapturedScreen, EveryValueGetsItsOwnId) {
    const CapturedScreen first(std::nullopt, QByteArray("jpeg"), QStringLiteral("text"));
    const CapturedScreen second(std::nullopt, QByteArray("jpeg"), QStringLiteral("text"));
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    const CapturedScreen copy = first;
    EXPECT_EQ(copy, first);
}

} // namespace
