/*
 * Checks that a message without an error text stays distinct from one whose error text is empty,
 * both when compared and after a round trip through JSON.
 */
#include "Models/AIMessage.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// Builds messages that are equal in everything but the error text, so a difference can come only
// from that field.
AIMessage answer(std::optional<QString> errorText) {
    return AIMessage{
        .id = u"msg-1"_s,
        .sessionID = u"session-1"_s,
        .kind = AIMessageKind::answer,
        .question = u"Why us?"_s,
        .content = QString(),
        .status = AIMessageStatus::failed,
        .engineName = u"Model server"_s,
        .errorText = std::move(errorText),
        .createdAt = 1717171804.5,
    };
}

TEST(AIMessage, AbsentAndEmptyErrorTextsDiffer) {
    const AIMessage absent = answer(std::nullopt);
    const AIMessage empty = answer(QString());
    EXPECT_NE(absent, empty);
    EXPECT_EQ(empty, answer(u""_s));

    // An absent text leaves the key out altogether; an empty one writes it.
    EXPECT_FALSE(toJson(absent).contains("errorText"));
    EXPECT_EQ(toJson(empty).at("errorText"), "");
    for (const AIMessage& message : {absent, empty}) {
        const auto decoded = aiMessageFromJson(toJson(message));
        // Stops the test here on a failed decode, before the result is dereferenced.
        ASSERT_TRUE(decoded.hasValue());
        EXPECT_EQ(decoded->errorText, message.errorText);
    }
}

} // namespace
