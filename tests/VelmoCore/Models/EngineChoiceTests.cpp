/*
 * Pins which engine counts as sending data off the device and the exact titles of two engines.
 */
#include "Settings/EngineChoice.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

TEST(EngineChoice, OnlyTheCloudSendsDataOffDevice) {
    // Goes through all listed engines, so a new one is expected to stay on the device unless this
    // test is changed.
    for (const EngineChoice engine : allCases<EngineChoice>()) {
        EXPECT_EQ(sendsDataOffDevice(engine), engine == EngineChoice::cloud) << name(engine).toStdString();
    }
}

TEST(EngineChoice, OnDeviceTitleNamesNoVendor) {
    EXPECT_EQ(title(EngineChoice::onDevice), u"On-device model"_s);
    EXPECT_EQ(title(EngineChoice::server), u"Model server (Ollama, LM Studio, …)"_s);
}

} // namespace
